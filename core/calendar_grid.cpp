/*
 * Places a month's days in a grid that fills down the weekday rows before moving to the next
 * week's column. The row of the 1st, from firstRowOf, is the offset that cellOfDay and dayOfCell
 * share, so both need the same value to undo each other. planCalendar combines these with the
 * event lookup.
 */
#include "core/calendar_grid.h"

#include <cstdio>

#include "core/calendar.h"

namespace quillo {

int firstRowOf(int month, int year) {
    const int weekday = dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), 1);
    return weekday == 0 ? 7 : weekday;
}

CalendarCell cellOfDay(int day, int firstRow) {
    const int at = firstRow - 1 + day - 1;
    return {at % CalendarRows + 1, at / CalendarRows + 1};
}

// With firstRow 7, day 31 sits in row 2, column 6, and comes back as 1 + 35 - 7 + 2 = 31.
int dayOfCell(CalendarCell cell, int firstRow) {
    return (cell.row - 1) + CalendarRows * (cell.column - 1) - firstRow + 2;
}

int stepYear(int year, int delta) {
    const int span = LastCalendarYear - FirstCalendarYear + 1;
    int offset = (year - FirstCalendarYear + delta) % span;
    // One step back from 1900 gives offset -1, then 299, which is 2199.
    if (offset < 0) offset += span;
    return FirstCalendarYear + offset;
}

void stepMonth(int& month, int& year, int delta) {
    month += delta;
    while (month > 12) {
        month -= 12;
        year = stepYear(year, 1);
    }
    while (month < 1) {
        month += 12;
        year = stepYear(year, -1);
    }
}

std::string calendarTitle(int month, int year, int language) {
    char title[48];
    std::snprintf(title, sizeof title, "%s %d", monthName(month, language), year);
    return title;
}

CalendarPlan planCalendar(int month, int year, const ClockReading& now, int language, Owner owner) {
    CalendarPlan plan;
    plan.title = calendarTitle(month, year, language);
    plan.firstRow = firstRowOf(month, year);
    plan.length = monthLength(month, year);
    // Days index the array directly, so entry 0 stays false.
    for (int d = 1; d <= plan.length; ++d)
        plan.chosen[static_cast<std::size_t>(d)] =
            hasEventOn(static_cast<unsigned>(d), static_cast<unsigned>(month), static_cast<unsigned>(year), owner) == 1;
    if (now.month == month && now.year == year && now.day >= 1 && now.day <= plan.length)
        plan.today = cellOfDay(now.day, plan.firstRow);
    return plan;
}

}  // namespace quillo
