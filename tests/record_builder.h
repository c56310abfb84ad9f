// The one-time event record the tests of every level build their files from.
#pragma once

#include <cstdint>

#include "core/event_record.h"

namespace quillo::test {

// A live one-time event with its text in code page 850; whole-day and the
// other flags are the caller's to set.
inline EventRecord oneTime(const char* cp850Text, int day, int month, int year, int hour = 0, int minute = 0) {
    EventRecord r;
    setRecordText(r, cp850Text);
    r.day = static_cast<std::uint16_t>(day);
    r.month = static_cast<std::uint16_t>(month);
    r.year = static_cast<std::uint16_t>(year);
    r.hour = static_cast<std::uint8_t>(hour);
    r.minute = static_cast<std::uint8_t>(minute);
    return r;
}

}  // namespace quillo::test
