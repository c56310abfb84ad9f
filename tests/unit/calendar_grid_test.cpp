/*
 * Checks the arithmetic behind the month calendar, whose rows are weekdays from Monday as 1 to
 * Sunday as 7 and whose columns are weeks, along with stepping by month and year and the title.
 * These functions depend on their arguments alone and are checked by tables and by walks over
 * whole ranges. planCalendar joins them with the event file, so its tests use a fixture and write
 * the file, or leave it out, before they ask for a plan.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/calendar_grid.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::yearly;

TEST(CalendarGrid, PlacesTheMonthInRowsOfWeekdaysAndColumnsOfWeeks) {
    struct Case {
        const char* shows;
        int month, year;
        int firstRow, length;
        CalendarCell lastDay;
    };
    // Counting cells from 0, a day lies at firstRow - 1 + day - 1; divided by 7 this gives the
    // column, the remainder the row. 31 October 2000: 6 + 30 = 36, which is 5 weeks and 1 day, so
    // row 2 of column 6.
    const Case cases[] = {
        {"a 1st on a Monday starts in row 1", 5, 2000, 1, 31, {3, 5}},
        {"a 1st on a Sunday starts in row 7; 31 days reach column 6", 10, 2000, 7, 31, {2, 6}},
        {"31 days from a Saturday reach column 6", 1, 2000, 6, 31, {1, 6}},
        {"30 days from a Sunday reach column 6", 4, 2001, 7, 30, {1, 6}},
        {"30 days from a Friday end in column 5", 6, 2001, 5, 30, {6, 5}},
        {"February 1900 has 28 days", 2, 1900, 4, 28, {3, 5}},
        {"February 2000 has 29 days", 2, 2000, 2, 29, {2, 5}},
        {"February 2100 has 28 days", 2, 2100, 1, 28, {7, 4}},
        {"the last month of the range", 12, 2199, 7, 31, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(firstRowOf(c.month, c.year), c.firstRow);
        EXPECT_EQ(monthLength(c.month, c.year), c.length);
        EXPECT_EQ(cellOfDay(1, c.firstRow), (CalendarCell{c.firstRow, 1}));
        EXPECT_EQ(cellOfDay(c.length, c.firstRow), c.lastDay);
    }
}

TEST(CalendarGrid, MonthLengthsOfTheGregorianCalendar) {
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = FirstCalendarYear; year <= LastCalendarYear; ++year)
        for (int month = 1; month <= 12; ++month) {
            // In this range the century rule matters for 1900 and 2100, which have no leap day,
            // while 2000 has one.
            const bool leap = month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0));
            EXPECT_EQ(monthLength(month, year), lengths[month - 1] + (leap ? 1 : 0)) << month << "/" << year;
        }
}

TEST(CalendarGrid, EveryCellOfADayGivesThatDayBackAndNoOtherCellGivesADay) {
    for (int firstRow = 1; firstRow <= 7; ++firstRow) {
        int days = 0;
        for (int column = 1; column <= CalendarColumns; ++column)
            for (int row = 1; row <= CalendarRows; ++row) {
                // The function is given no month length, so cells before the 1st or past the 31st
                // may give numbers outside 1 to 31; those cells are no days.
                const int day = dayOfCell({row, column}, firstRow);
                if (day < 1 || day > 31) continue;
                ++days;
                EXPECT_EQ(cellOfDay(day, firstRow), (CalendarCell{row, column})) << firstRow << ": " << day;
            }
        // Each hit led back to its own cell, so no day was counted twice, and 31 hits mean that no
        // day is left without a cell.
        EXPECT_EQ(days, 31) << "first row " << firstRow;
    }
    // Two full weeks are 14 cells, row 1 adds one, and the three cells before Thursday come off:
    // 12.
    EXPECT_EQ(dayOfCell({1, 3}, 4), 12);  // row 1 of week 3, when the 1st is a Thursday
}

TEST(CalendarGrid, StepsWrapTheYearBetween1900And2199) {
    struct Case {
        const char* shows;
        int month, year, delta;  // delta 0: a year up, 99: a year down
        int toMonth, toYear;
    };
    const Case cases[] = {
        {"+ in December goes to January of the next year", 12, 2001, 1, 1, 2002},
        {"- in January goes to December of the year before", 1, 2001, -1, 12, 2000},
        {"- in January 1900 goes to December 2199", 1, 1900, -1, 12, 2199},
        {"+ in December 2199 goes to January 1900", 12, 2199, 1, 1, 1900},
        {"+ inside a year keeps it", 5, 2001, 1, 6, 2001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // stepMonth changes both arguments in place, so it works on copies of the constant row.
        int month = c.month, year = c.year;
        stepMonth(month, year, c.delta);
        EXPECT_EQ(month, c.toMonth);
        EXPECT_EQ(year, c.toYear);
    }
    // stepYear returns the new year instead, and wraps at both ends of the range without touching
    // a month.
    EXPECT_EQ(stepYear(2199, 1), 1900);
    EXPECT_EQ(stepYear(1900, -1), 2199);
    EXPECT_EQ(stepYear(2000, 1), 2001);
    EXPECT_EQ(stepYear(2000, -1), 1999);
}

// Language 0 gives the German names and 1 the English ones.
TEST(CalendarGrid, TitleIsTheMonthNameAndTheYearInEachLanguage) {
    EXPECT_EQ(calendarTitle(3, 2001, 0), "März 2001");
    EXPECT_EQ(calendarTitle(3, 2001, 1), "March 2001");
    EXPECT_EQ(calendarTitle(12, 1900, 0), "Dezember 1900");
    EXPECT_EQ(calendarTitle(5, 2199, 1), "May 2199");
}

class PlanCalendarTest : public test::WorkDirTest {};

TEST_F(PlanCalendarTest, OnlyDaysWithEventsCanBeChosenAndTodayIsMarked) {
    EventRecord gone = oneTime("gone", 9, 5, 2001);
    gone.deleted = 1;
    // One event of each kind. Weekday 0 is Sunday, and the record marked deleted falls on the 9th,
    // a day that nothing else marks.
    writeRecords("Quillo!.dat", {oneTime("once", 17, 5, 2001), yearly("yearly", 3, 5), monthly("rent", 31),
                                 weekly("choir", {0}), gone, oneTime("other year", 20, 5, 2002)});
    const CalendarPlan may = planCalendar(5, 2001, clockReadingAt(12, 5, 2001), 1, nullptr);
    EXPECT_EQ(may.title, "May 2001");
    EXPECT_EQ(may.firstRow, 2);
    EXPECT_EQ(may.length, 31);
    std::vector<int> chosen;
    // chosen is indexed by the day itself, so slot 0 stands for no day and is left out.
    for (int d = 1; d <= 31; ++d)
        if (may.chosen[static_cast<std::size_t>(d)]) chosen.push_back(d);
    EXPECT_EQ(chosen, (std::vector<int>{3, 6, 13, 17, 20, 27, 31}));  // Sundays 6, 13, 20, 27
    // May 2001 starts in row 2, so the 12th lies at 1 + 11 = 12, one week and 5 days: row 6 of
    // column 2, a Saturday.
    EXPECT_EQ(may.today, (CalendarCell{6, 2}));

    // Today lies in May, so June's plan has an empty cell for it. The monthly event on the 31st
    // marks nothing in a month of 30 days.
    const CalendarPlan june = planCalendar(6, 2001, clockReadingAt(12, 5, 2001), 0, nullptr);
    EXPECT_EQ(june.today, CalendarCell{});
    EXPECT_FALSE(june.chosen[31]);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PlanCalendarTest, WithoutAnEventFileNoDayCanBeChosen) {
    const CalendarPlan plan = planCalendar(5, 2001, clockReadingAt(12, 5, 2001), 0, nullptr);
    // Covers every slot, also those that are no day of the month.
    for (bool chosen : plan.chosen) EXPECT_FALSE(chosen);
    EXPECT_EQ(plan.title, "Mai 2001");
}

}  // namespace
}  // namespace quillo
