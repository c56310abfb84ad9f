#include "core/coming_events.h"

#include <cstdio>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/event_lines.h"
#include "core/file_io.h"

namespace quillo {

bool isComingEvent(const EventRecord& r, const ClockReading& today) {
    if (isMarked(r) || shownToday(r, today)) return false;
    const int d = today.day;
    const int m = today.month;
    const int y = today.year;
    const int w = dayOfWeek(static_cast<unsigned>(y), static_cast<unsigned>(m), static_cast<unsigned>(d));

    // Today, or the next day number of the same month.
    const bool dayMatches = r.day == d || r.day == d + 1;
    if (dayMatches && r.month == m && r.year == y) return true;
    if (dayMatches && r.month == m && r.everyYear == 1) return true;
    if (dayMatches && r.everyMonth == 1) return true;

    // On the last day of a month tomorrow is the 1st of the next one. The last
    // day of February is the 29th in a leap year (Gregorian), so 28 February
    // then looks no further than the 29th; and a monthly event on the 1st is
    // listed on the last day of every month.
    const bool onFirst = r.day == 1;
    if (m != 12 && d == monthLength(m, y) && onFirst && (r.month == m + 1 || r.everyMonth == 1) &&
        (r.year == y || r.everyYear == 1 || r.everyMonth == 1))
        return true;
    if (m == 12 && d == 31 && onFirst &&
        ((r.month == 1 && (r.year == y + 1 || r.everyYear == 1)) || r.everyMonth == 1))
        return true;

    // Weekly: today's weekday or tomorrow's, Saturday followed by Sunday.
    return weekdayFlag(r, w) == 1 || weekdayFlag(r, (w + 1) % 7) == 1;
}

std::string comingEventLine(const EventRecord& r) { return eventDateTime(r) + cp850ToUtf8(recordText(r)); }

std::vector<std::string> collectComingEvents(Owner owner, const ClockReading& today) {
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        showGermanError(owner, ComingNoEventFile);
        return {};
    }
    FileHandle file = openForReading(*path);
    if (!file) {
        showGermanError(owner, ListReadFailed);
        return {};
    }
    std::vector<std::string> lines;
    RecordReader reader(file.fd());
    EventRecord r;
    while (reader.next(r))
        if (isComingEvent(r, today)) lines.push_back(comingEventLine(r));
    if (reader.failed()) {
        showGermanError(owner, ListReadFailed);
        return {};
    }
    return lines;
}

}  // namespace quillo
