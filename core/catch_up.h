// Minutes the due check did not see: after a suspend, a stopped process, a
// clock set forward, or while the program was not running. Which minutes are
// to be checked at a tick, and what fell due in them, found per record from
// the record's own rules instead of minute by minute.
#pragma once

#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/due_check.h"
#include "core/event_record.h"

namespace quillo {

// The wall-clock minute of a reading: its date and time as the clock shows
// them, counted in minutes from 01.01.1970 00:00 (time zone and daylight
// saving play no part).
WallMinute wallMinuteOf(const ClockReading& reading);

// The reading of a wall-clock minute, with its weekday; second 0.
ClockReading readingAt(WallMinute minute);

// How far back skipped minutes are checked, in minutes.
inline constexpr WallMinute CatchUpLimit = 24 * 60;
// A clock set back by more than this many minutes is being corrected:
// checking resumes from the new time. Set back by less, the minutes up to the
// last one checked are not checked again.
inline constexpr WallMinute ClockCorrectionLimit = 2 * 60;

// The minutes first..last, both included; empty when last < first.
struct MinuteSpan {
    WallMinute first = 0;
    WallMinute last = -1;

    bool empty() const { return last < first; }
    bool operator==(const MinuteSpan&) const = default;
};

// The minutes a check at `now` looks at when `lastChecked` was the last one
// checked (none: no minute was checked yet).
MinuteSpan minutesToCheck(std::optional<WallMinute> lastChecked, WallMinute now);

// One alert of a span: record `index` fell due at `at` as `match` says.
struct MissedEvent {
    ClockReading at;
    int index = 0;
    EventMatch match;

    bool operator==(const MissedEvent&) const = default;
};

// What a check of every minute of `span`, one after the other, raises for
// `table`: in the order of the minutes and, within a minute, of the table,
// with the stamps each alert sets counting for the minutes after it. A notice
// whose record also has its own event alert later in the span is left out:
// that alert stands for both. The table itself is not changed.
//
// Searched per record: a record's rules depend on the time of day only at its
// own minute and at the minute one hour before it, so on each day of the span
// only the first minute and those two need a look.
std::vector<MissedEvent> findMissedEvents(const std::vector<EventRecord>& table, MinuteSpan span);

// The same by trying every minute of the span against every record: the
// plain statement of what findMissedEvents finds faster.
std::vector<MissedEvent> walkMissedMinutes(const std::vector<EventRecord>& table, MinuteSpan span);

}  // namespace quillo
