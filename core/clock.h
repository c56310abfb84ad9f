// One reading of the local clock, and the port through which "now" is read.
#pragma once

#include <functional>

namespace quillo {

struct ClockReading {
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..59
    int hundredths = 0;  // 0..99
    int day = 1;         // 1..31
    int month = 1;       // 1..12
    int year = 1996;     // four digits
    int weekday = 0;     // 0 = Sunday .. 6 = Saturday

    bool operator==(const ClockReading&) const = default;
};

// The local time now, from the installed clock (the system clock unless a
// test has set another).
ClockReading readClock();

// Replaces the clock; an empty function restores the system clock.
void setClock(std::function<ClockReading()> clock);

// The system's local time.
ClockReading systemClock();

}  // namespace quillo
