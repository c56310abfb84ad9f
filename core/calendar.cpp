#include "core/calendar.h"

#include "core/event_table.h"

namespace quillo {

namespace {

constexpr Text MonthNames[12] = {
    {"Januar", "January"}, {"Februar", "February"}, {"März", "March"},     {"April", "April"},
    {"Mai", "May"},        {"Juni", "June"},        {"Juli", "July"},      {"August", "August"},
    {"September", "September"}, {"Oktober", "October"}, {"November", "November"}, {"Dezember", "December"},
};

// Sunday comes first to match the numbers dayOfWeek returns.
constexpr Text WeekdayNames[7] = {
    {"Sonntag", "Sunday"},     {"Montag", "Monday"}, {"Dienstag", "Tuesday"}, {"Mittwoch", "Wednesday"},
    {"Donnerstag", "Thursday"}, {"Freitag", "Friday"}, {"Samstag", "Saturday"},
};

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int monthLength(int month, int year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return isLeapYear(year) ? 29 : 28;
    default: return 31;
    }
}

const char* monthName(int month, int language) {
    if (month < 1 || month > 12) return "";
    return pick(MonthNames[month - 1], language);
}

const char* weekdayName(int weekday, int language) {
    if (weekday < 0 || weekday > 6) return "";
    return pick(WeekdayNames[weekday], language);
}

int dayOfWeek(unsigned year, unsigned month, unsigned day) {
    // Months counted from March, so February ends the previous year.
    long m = month < 3 ? static_cast<long>(month) + 10 : static_cast<long>(month) - 2;
    long y = month < 3 ? static_cast<long>(year) - 1 : static_cast<long>(year);
    const long c = y / 100;
    const long k = y % 100;
    // Zeller's congruence. For 01.01.1970, m = 11, y = 1969, c = 19 and k = 69, so s = 1 + 28 + 69
    // + 17 + 4 - 38 = 81, and 81 % 7 = 4, a Thursday.
    const long s = static_cast<long>(day) + (26 * m - 2) / 10 + k + k / 4 + c / 4 - 2 * c;
    long w = s % 7;
    // The century term can make s negative, and % keeps the sign: 01.03.2000 gives s = -32,
    // remainder -4, then 3, a Wednesday.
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
    if (isMarked(r)) return false;
    return (r.day == day && r.month == month && r.year == year) ||
           (r.day == day && r.month == month && r.everyYear == 1) || (r.day == day && r.everyMonth == 1) ||
           weekdayFlag(r, weekday) == 1;
}

bool shownToday(const EventRecord& r, const ClockReading& day) {
    return r.lastDay == day.day && r.lastMonth == day.month && r.lastYear == day.year;
}

// Changes only the record passed in; keeping the stamp beyond that is up to the caller.
void stampShown(EventRecord& r, const ClockReading& day) {
    r.lastDay = static_cast<std::uint16_t>(day.day);
    r.lastMonth = static_cast<std::uint16_t>(day.month);
    r.lastYear = static_cast<std::uint16_t>(day.year);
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
