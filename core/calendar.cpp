#include "core/calendar.h"

#include "core/event_table.h"

namespace quillo {

int dayOfWeek(unsigned year, unsigned month, unsigned day) {
    // Months counted from March, so February ends the previous year.
    long m = month < 3 ? static_cast<long>(month) + 10 : static_cast<long>(month) - 2;
    long y = month < 3 ? static_cast<long>(year) - 1 : static_cast<long>(year);
    const long c = y / 100;
    const long k = y % 100;
    const long s = static_cast<long>(day) + (26 * m - 2) / 10 + k + k / 4 + c / 4 - 2 * c;
    long w = s % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w);
}

ClockReading clockReadingAt(int day, int month, int year, int hour, int minute, int second) {
    ClockReading r;
    r.day = day;
    r.month = month;
    r.year = year;
    r.hour = hour;
    r.minute = minute;
    r.second = second;
    r.weekday = dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
    return r;
}

bool eventFallsOn(const EventRecord& r, unsigned day, unsigned month, unsigned year, int weekday) {
    if (r.deleted == 1) return false;
    return (r.day == day && r.month == month && r.year == year) ||
           (r.day == day && r.month == month && r.everyYear == 1) || (r.day == day && r.everyMonth == 1) ||
           weekdayFlag(r, weekday) == 1;
}

int hasEventOn(unsigned day, unsigned month, unsigned year, Owner owner) {
    // A missing or unreadable file gives 0, whatever an earlier load left.
    if (loadEvents(owner) != LoadResult::Loaded || EventTable.empty()) return 0;
    const int weekday = dayOfWeek(year, month, day);
    for (const EventRecord& r : EventTable)
        if (eventFallsOn(r, day, month, year, weekday)) return 1;
    return 0;
}

}  // namespace quillo
