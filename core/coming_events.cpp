#include "core/coming_events.h"

#include <cstdio>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/file_io.h"

namespace quillo {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year) {
    switch (month) {
    case 2: return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

bool shownToday(const EventRecord& r, const ClockReading& today) {
    return r.lastDay == today.day && r.lastMonth == today.month && r.lastYear == today.year;
}

void showGermanError(Owner owner, const Text& text) { showMessage(owner, ErrorTitle.de, text.de, MessageButton::Ok); }

}  // namespace

bool isComingEvent(const EventRecord& r, const ClockReading& today) {
    if (r.deleted == 1 || shownToday(r, today)) return false;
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
    if (m != 12 && d == daysInMonth(m, y) && onFirst && (r.month == m + 1 || r.everyMonth == 1) &&
        (r.year == y || r.everyYear == 1 || r.everyMonth == 1))
        return true;
    if (m == 12 && d == 31 && onFirst &&
        ((r.month == 1 && (r.year == y + 1 || r.everyYear == 1)) || r.everyMonth == 1))
        return true;

    // Weekly: today's weekday or tomorrow's, Saturday followed by Sunday.
    return weekdayFlag(r, w) == 1 || weekdayFlag(r, (w + 1) % 7) == 1;
}

std::string comingEventLine(const EventRecord& r) {
    char prefix[40];
    if (isWeekly(r))
        std::snprintf(prefix, sizeof prefix, "--.--.---- %02d:%02d ", r.hour, r.minute);
    else if (r.everyYear == 1)
        std::snprintf(prefix, sizeof prefix, "%02d.%02d.---- %02d:%02d ", r.day, r.month, r.hour, r.minute);
    else if (r.everyMonth == 1)
        std::snprintf(prefix, sizeof prefix, "%02d.--.---- %02d:%02d ", r.day, r.hour, r.minute);
    else
        std::snprintf(prefix, sizeof prefix, "%02d.%02d.%04d %02d:%02d ", r.day, r.month, r.year, r.hour, r.minute);
    if (r.wholeDay == 1) {
        // Every form of the line has the time's digits at these places.
        for (int i : {11, 12, 14, 15}) prefix[i] = '-';
    }
    return prefix + cp850ToUtf8(recordText(r));
}

std::vector<std::string> collectComingEvents(Owner owner, const ClockReading& today) {
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        showGermanError(owner, ComingNoEventFile);
        return {};
    }
    FileHandle file = openForReading(*path);
    if (!file) {
        showGermanError(owner, ComingReadFailed);
        return {};
    }
    std::vector<std::string> lines;
    RecordReader reader(file.fd());
    EventRecord r;
    while (reader.next(r))
        if (isComingEvent(r, today)) lines.push_back(comingEventLine(r));
    if (reader.failed()) {
        showGermanError(owner, ComingReadFailed);
        return {};
    }
    return lines;
}

}  // namespace quillo
