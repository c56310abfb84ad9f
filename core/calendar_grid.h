// The month grid of the calendar, decided without a window: weekdays in rows
// (1 Monday .. 7 Sunday), weeks in columns 1..6, which days can be chosen and
// which cell is today's. The calendar dialog only copies a CalendarPlan into
// its value set.
#pragma once

#include <array>
#include <string>

#include "core/calendar.h"  // monthLength
#include "core/clock.h"
#include "core/message.h"

namespace quillo {

inline constexpr int CalendarRows = 7;
inline constexpr int CalendarColumns = 6;
inline constexpr int FirstCalendarYear = 1900;
inline constexpr int LastCalendarYear = 2199;

struct CalendarCell {
    int row = 0;  // 1..7; 0: no cell
    int column = 0;

    bool operator==(const CalendarCell&) const = default;
};

// The row of the month's 1st: 1 for a Monday .. 7 for a Sunday.
int firstRowOf(int month, int year);

// Where day `day` stands when the 1st is in row `firstRow`.
CalendarCell cellOfDay(int day, int firstRow);

// The day a cell stands for; outside 1..length when the cell holds no day.
int dayOfCell(CalendarCell cell, int firstRow);

// A step of the year, wrapping between 1900 and 2199.
int stepYear(int year, int delta);

// A step of one month either way; the year wraps as stepYear does.
void stepMonth(int& month, int& year, int delta);

// "Mai 2001" / "May 2001".
std::string calendarTitle(int month, int year, int language);

struct CalendarPlan {
    std::string title;
    int firstRow = 1;
    int length = 0;
    std::array<bool, 32> chosen{};  // [d]: day d has an event and can be chosen
    CalendarCell today;             // today's cell, or none in another month
};

// The plan of a month: title, placement, and for each day whether an event
// falls on it (hasEventOn, so each day reads the event file anew and the
// marks are what the file holds; a missing file: no day). `now` marks today.
CalendarPlan planCalendar(int month, int year, const ClockReading& now, int language, Owner owner);

}  // namespace quillo
