/*
 * Checks the texts of the day overview: its heading, one line per kind of event, and the choice of
 * lines for a date. Each line starts with the record's index in the table, and indexOfDayLine
 * reads that number back, so the text itself leads from a line to its record. The tests work on
 * records in memory and need no event file.
 */
#include <gtest/gtest.h>

#include "core/day_lines.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;
using test::yearly;

TEST(DayLines, HeadingNamesTheWeekdayAndDate) {
    // The last argument is the language, 0 for German and 1 for English. Day and month keep two
    // digits, as in 06.05.
    EXPECT_EQ(dayOverviewHeading(17, 5, 2001, 0), "Termine am Donnerstag, 17.05.2001:");
    EXPECT_EQ(dayOverviewHeading(6, 5, 2001, 1), "Dates on Sunday, 06.05.2001:");
}

TEST(DayLines, EachKindHasItsLineAndTheIndexItsFourPlaces) {
    // Carries two repeat forms at once, to settle which one shapes the line.
    EventRecord yearlyWeekly = yearly("both", 17, 5, 9, 15);
    yearlyWeekly.onThursday = 1;
    EventRecord monthlyYearly = monthly("both", 17, 9, 15);
    monthlyYearly.everyYear = 1;
    monthlyYearly.month = 5;
    struct Case {
        const char* shows;
        EventRecord record;
        int index;
        const char* line;
    };
    // The index is set right-aligned in four places and grows to five from 10000 on, moving the
    // rest of the line by one. Code that looks for the time at a fixed column would then hit the
    // wrong characters.
    const Case cases[] = {
        {"one-time", oneTime("Zahnarzt M\x81ller", 17, 5, 2001, 14, 30), 5, "(   5) 17.05.2001 14:30 Zahnarzt Müller"},
        {"monthly", monthly("Miete", 17, 8, 5), 0, "(   0) 17.--.---- 08:05 Miete"},
        {"yearly", yearly("Geburtstag", 17, 5, 7, 0), 12, "(  12) 17.05.---- 07:00 Geburtstag"},
        {"weekly", weekly("Chor", {4}, 19, 45), 999, "( 999) --.--.---- 19:45 Chor"},
        {"yearly wins over monthly", monthlyYearly, 1, "(   1) 17.05.---- 09:15 both"},
        {"weekly wins over yearly", yearlyWeekly, 1, "(   1) --.--.---- 09:15 both"},
        {"whole day", wholeDay(oneTime("Urlaub", 17, 5, 2001)), 9999, "(9999) 17.05.2001 --:-- Urlaub"},
        {"whole day, weekly", wholeDay(weekly("Markt", {4})), 7, "(   7) --.--.---- --:-- Markt"},
        // The index pushes the time one place on: the dashes follow it.
        {"whole day, five-digit index", wholeDay(oneTime("Urlaub", 17, 5, 2001)), 10000,
         "(10000) 17.05.2001 --:-- Urlaub"},
        {"whole day, the largest index", wholeDay(yearly("Jahrestag", 17, 5)), 32766,
         "(32766) 17.05.---- --:-- Jahrestag"},
        {"five-digit index with a time", oneTime("x", 17, 5, 2001, 23, 59), 12345, "(12345) 17.05.2001 23:59 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string line = dayOverviewLine(c.record, c.index);
        EXPECT_EQ(line, c.line);
        // Reads the index back from the finished line, so format and parser can't drift apart
        // unnoticed.
        EXPECT_EQ(indexOfDayLine(line.c_str()), c.index);
    }
}

TEST(DayLines, ListsTheLiveEventsOfTheDateInTableOrder) {
    EventRecord gone = oneTime("gone", 17, 5, 2001);
    gone.deleted = 1;
    const std::vector<EventRecord> table = {
        weekly("Thursday", {4}),       oneTime("other day", 18, 5, 2001), yearly("yearly", 17, 5),
        gone,                          monthly("monthly", 17),            oneTime("once", 17, 5, 2001),
        oneTime("other year", 17, 5, 2002), weekly("Friday", {5}),
    };
    // The numbers are places in the table and not in the result. Entries 1, 3, 6 and 7 fall out,
    // for another day, a mark, another year and another weekday, and the rest keep 0, 2, 4 and 5.
    const std::vector<std::string> lines = dayOverviewLines(table, 17, 5, 2001);
    EXPECT_EQ(lines, (std::vector<std::string>{"(   0) --.--.---- 00:00 Thursday", "(   2) 17.05.---- 00:00 yearly",
                                               "(   4) 17.--.---- 00:00 monthly", "(   5) 17.05.2001 00:00 once"}));
    EXPECT_TRUE(dayOverviewLines({}, 17, 5, 2001).empty());
}

TEST(DayLines, IndexIsTheNumberBehindTheOpeningParenthesis) {
    EXPECT_EQ(indexOfDayLine("(   5) 17.05.2001 14:30 x"), 5);
    EXPECT_EQ(indexOfDayLine("(32766) --.--.---- --:-- x"), 32766);
    // 0 is a valid index, so a line without a number has to give -1.
    EXPECT_EQ(indexOfDayLine("no index"), -1);
    EXPECT_EQ(indexOfDayLine("( ) x"), -1);
}

}  // namespace
}  // namespace quillo
