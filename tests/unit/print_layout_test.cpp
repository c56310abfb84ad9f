// The printed listing as tables of (x, y, text) per page: the heading, the
// days visited, the two listings, the page breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/print_layout.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;

// Falls on all seven weekdays (0 is Sunday) at 07:05, so a listing made from it has one line for
// each day visited and shows exactly which days those were.
const EventRecord EveryDay = weekly("daily", {0, 1, 2, 3, 4, 5, 6}, 7, 5);

// The heading is drawn four times, at the corners of a square 2 units wide, which makes it look
// bold. It therefore takes up the first four entries of page 0, and the tests below skip those
// four to reach the listing.
std::vector<PrintText> headingAt(const std::string& text) {
    return {{35, 2970, text}, {37, 2970, text}, {37, 2968, text}, {35, 2968, text}};
}

// The texts of every page after the heading, in drawing order.
std::vector<std::string> textsAfterHeading(const PrintLayout& layout) {
    // Only page 0 carries the heading, so the four entries are skipped there and later pages are
    // read from their first entry.
    std::vector<std::string> out;
    for (std::size_t p = 0; p < layout.pages.size(); ++p)
        for (std::size_t i = p == 0 ? 4 : 0; i < layout.pages[p].size(); ++i) out.push_back(layout.pages[p][i].text);
    return out;
}

TEST(PrintLayout, HeadingForEachRangeAndLanguage) {
    struct Case {
        int range, language;
        const char* heading;
    };
    const Case cases[] = {
        {0, 0, "Quillo! - Termine vom 05.03.2001"},
        {1, 0, "Quillo! - Termine vom 05.03.2001:"},
        {2, 0, "Quillo! - Termine vom 05.03.2001 für eine Woche:"},
        {3, 0, "Quillo! - Termine vom 05.03.2001 für einen Monat:"},
        {0, 1, "Quillo! - Dates from 05.03.2001"},
        {1, 1, "Quillo! - Dates from 05.03.2001"},
        {2, 1, "Quillo! - Dates from 05.03.2001 for one week:"},
        {3, 1, "Quillo! - Dates from 05.03.2001 for one month:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // The only record is dated 1990, outside every range tried here. It still has to be in the
        // table, because an empty table would give no page and so no heading to compare.
        const PrintLayout layout = layoutPrint(5, 3, 2001, c.range, 1, c.language, {oneTime("elsewhen", 1, 1, 1990)});
        EXPECT_EQ(layout.documentName, "Quillo! - Druck");
        ASSERT_EQ(layout.pages.size(), 1u);
        EXPECT_EQ(layout.pages[0], headingAt(c.heading));  // nothing falls on the day
    }
}

TEST(PrintLayout, EmptyTablePrintsNothingAndRangeZeroTheHeadingAlone) {
    EXPECT_TRUE(layoutPrint(5, 3, 2001, 3, 1, 0, {}).pages.empty());
    // Unlike the empty table above, this one has an event on the very day asked for, yet range 0
    // still leaves it out and prints the heading only.
    const PrintLayout layout = layoutPrint(5, 3, 2001, 0, 0, 0, {EveryDay});
    ASSERT_EQ(layout.pages.size(), 1u);
    EXPECT_EQ(layout.pages[0], headingAt("Quillo! - Termine vom 05.03.2001"));
}

TEST(PrintLayout, ShortWeekVisitsTheDaysAcrossFebruary) {
    struct Case {
        const char* shows;
        int day, month, year, language;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"1999 has no 29 February", 26, 2, 1999, 0,
         {"26.02.1999 Fr 07:05 daily", "27.02.1999 Sa 07:05 daily", "28.02.1999 So 07:05 daily",
          "01.03.1999 Mo 07:05 daily", "02.03.1999 Di 07:05 daily", "03.03.1999 Mi 07:05 daily",
          "04.03.1999 Do 07:05 daily"}},
        {"2000 has, in English", 26, 2, 2000, 1,
         {"26.02.2000 Sa 07:05 daily", "27.02.2000 Su 07:05 daily", "28.02.2000 Mo 07:05 daily",
          "29.02.2000 Tu 07:05 daily", "01.03.2000 We 07:05 daily", "02.03.2000 Th 07:05 daily",
          "03.03.2000 Fr 07:05 daily"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Range 2 covers seven days counted from the start date, so 26 February runs to 4 March in
        // 1999 but only to 3 March in the leap year 2000.
        const PrintLayout layout = layoutPrint(c.day, c.month, c.year, 2, 0, c.language, {EveryDay});
        ASSERT_EQ(layout.pages.size(), 1u);
        const PrintPage& page = layout.pages[0];
        // After the four heading entries each short line is a single entry. The first baseline is
        // 2888 and each following line lies 50 lower, so the seventh is at 2888 - 50 * 6 = 2588.
        ASSERT_EQ(page.size(), 4 + c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(page[4 + i], (PrintText{35, 2888 - 50 * static_cast<int>(i), c.lines[i]}));
    }
}

TEST(PrintLayout, MonthRunsAcrossTheYearsEnd) {
    const PrintLayout layout = layoutPrint(15, 12, 1999, 3, 0, 0, {EveryDay});
    const std::vector<std::string> lines = textsAfterHeading(layout);
    // A month from 15 December ends on 14 January: 17 days in December and 14 in January make 31.
    // Index 16 is thus the last day of the old year and index 17 the first of the new one.
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines.front(), "15.12.1999 Mi 07:05 daily");
    EXPECT_EQ(lines[16], "31.12.1999 Fr 07:05 daily");
    EXPECT_EQ(lines[17], "01.01.2000 Sa 07:05 daily");
    EXPECT_EQ(lines.back(), "14.01.2000 Fr 07:05 daily");
}

TEST(PrintLayout, WhichRecordsFallOnTheDaysInTableOrder) {
    struct Case {
        const char* shows;
        int day, month, year, detailed;
        std::vector<EventRecord> table;
        std::vector<std::string> lines;
    };
    // Its date lies within the range, so only the deleted flag can keep it out of the listing.
    EventRecord gone = oneTime("deleted", 15, 12, 1999, 9, 0);
    gone.deleted = 1;
    // The year is 0, so with everyYear set the record has to be matched by day and month alone.
    EventRecord yearly = oneTime("birthday", 24, 12, 0, 10, 0);
    yearly.everyYear = 1;
    // "late" at 23:00 is expected before "birthday" at 10:00, since events of one day keep their
    // table order and are not sorted by time. Detailed cases list the day line twice because it is
    // drawn twice. The literal with \xe1 is split before the "e", which would otherwise be read as
    // another hex digit of the escape.
    const Case cases[] = {
        {"a weekly Monday event under every Monday, a monthly 31st in December only", 15, 12, 1999, 0,
         {weekly("Monday", {1}, 8, 0), monthly("day 31", 31, 12, 0)},
         {"20.12.1999 Mo 08:00 Monday", "27.12.1999 Mo 08:00 Monday", "31.12.1999 Fr 12:00 day 31",
          "03.01.2000 Mo 08:00 Monday", "10.01.2000 Mo 08:00 Monday"}},
        {"no 31st from 15 April to 15 May", 15, 4, 2001, 0, {monthly("day 31", 31)}, {}},
        {"deleted never, yearly on its day, one-time on its date, table order within the day", 15, 12, 1999, 0,
         {gone, oneTime("late", 24, 12, 1999, 23, 0), yearly, oneTime("other year", 24, 12, 1998)},
         {"24.12.1999 Fr 23:00 late", "24.12.1999 Fr 10:00 birthday"}},
        {"whole-day lines, short", 27, 2, 2000, 0, {wholeDay(oneTime("holiday", 27, 2, 2000))},
         {"27.02.2000 So --:-- holiday"}},
        {"whole-day lines, detailed", 27, 2, 2000, 1, {wholeDay(oneTime("holiday", 27, 2, 2000))},
         {"27.02.2000, Sonntag:", "27.02.2000, Sonntag:", "--:-- holiday"}},
        {"code page 850 text becomes UTF-8", 27, 2, 2000, 1, {oneTime("Gr\x81\xe1""e", 27, 2, 2000, 9, 30)},
         {"27.02.2000, Sonntag:", "27.02.2000, Sonntag:", "09:30 Grüße"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(textsAfterHeading(layoutPrint(c.day, c.month, c.year, 3, c.detailed, 0, c.table)), c.lines);
    }
}

TEST(PrintLayout, DetailedDayLineIsBoldAndItsEventsIndented) {
    const PrintLayout layout = layoutPrint(27, 2, 2000, 2, 1, 1,
                                           {oneTime("first", 27, 2, 2000, 9, 0), oneTime("second", 27, 2, 2000, 10, 0),
                                            oneTime("next day", 28, 2, 2000, 11, 15)});
    ASSERT_EQ(layout.pages.size(), 1u);
    // Both draws of a day line share one baseline, so together they use up one line of the page.
    // Range 2 covers seven days, but the five without events get no day line.
    const PrintPage expected = {
        {35, 2888, "27.02.2000, Sunday:"}, {37, 2888, "27.02.2000, Sunday:"},
        {125, 2838, "09:00 first"},        {125, 2788, "10:00 second"},
        {35, 2738, "28.02.2000, Monday:"}, {37, 2738, "28.02.2000, Monday:"},
        {125, 2688, "11:15 next day"},
    };
    EXPECT_EQ(PrintPage(layout.pages[0].begin() + 4, layout.pages[0].end()), expected);
}

// Baselines of a page's lines, heading left out.
std::vector<int> baselines(const PrintPage& page, std::size_t skip) {
    std::vector<int> out;
    for (std::size_t i = skip; i < page.size(); ++i) out.push_back(page[i].y);
    return out;
}

// Both ends are included: 2888 down to 88 gives 57 baselines, and 2970 down to 70 gives 59.
std::vector<int> descending(int from, int to) {
    std::vector<int> out;
    for (int y = from; y >= to; y -= 50) out.push_back(y);
    return out;
}

TEST(PrintLayout, ShortPagesHold57LinesThen59) {
    // Range 1 visits one day, so 117 copies of the daily event give 117 lines: 57 below the
    // heading, 59 on the second page and one on the third.
    const std::vector<EventRecord> table(57 + 59 + 1, EveryDay);
    const PrintLayout layout = layoutPrint(1, 3, 2001, 1, 0, 0, table);
    ASSERT_EQ(layout.pages.size(), 3u);
    EXPECT_EQ(baselines(layout.pages[0], 4), descending(2888, 88));
    EXPECT_EQ(baselines(layout.pages[1], 0), descending(2970, 70));
    EXPECT_EQ(baselines(layout.pages[2], 0), std::vector<int>{2970});
    EXPECT_EQ(layout.pages[1][0].x, 35);
}

TEST(PrintLayout, ListingThatFillsItsLastPageEndsThere) {
    for (std::size_t lines : {std::size_t{57}, std::size_t{57 + 59}}) {
        SCOPED_TRACE(lines);
        const PrintLayout layout = layoutPrint(1, 3, 2001, 1, 0, 0, std::vector<EventRecord>(lines, EveryDay));
        // Both counts fill their last page to the final line. A new page may begin only when
        // another line needs it, or an empty one would follow.
        EXPECT_EQ(layout.pages.size(), lines == 57 ? 1u : 2u);
        EXPECT_FALSE(layout.pages.back().empty());
    }
}

TEST(PrintLayout, DayLineAtBaseline70TakesItsFirstEventDownTo20) {
    // 56 events of the 1st fill the first page, 58 more bring the second
    // down to 70, where the 2nd's day line lands.
    std::vector<EventRecord> table(56 + 58, oneTime("first", 1, 3, 2001, 8, 0));
    table.push_back(oneTime("second", 2, 3, 2001, 9, 0));
    table.push_back(oneTime("third", 2, 3, 2001, 10, 0));
    const PrintLayout layout = layoutPrint(1, 3, 2001, 2, 1, 0, table);
    ASSERT_EQ(layout.pages.size(), 3u);
    const PrintPage& second = layout.pages[1];
    // 58 events, two draws of the day line and the one event placed under it.
    ASSERT_EQ(second.size(), 58u + 3u);
    // The 58th event of this page stands at 2970 - 57 * 50 = 120, which leaves 70 for the day
    // line.
    EXPECT_EQ(second[57], (PrintText{125, 120, "08:00 first"}));
    EXPECT_EQ(second[58], (PrintText{35, 70, "02.03.2001, Freitag:"}));
    EXPECT_EQ(second[59], (PrintText{37, 70, "02.03.2001, Freitag:"}));
    // Baseline 20 is lower than the 70 where pages of the short listing end. The day line takes
    // its first event with it instead of standing alone at the foot of the page.
    EXPECT_EQ(second[60], (PrintText{125, 20, "09:00 second"}));
    // The rest of the day goes on at the top of the next page, and the day line is not repeated
    // there.
    EXPECT_EQ(layout.pages[2], (PrintPage{{125, 2970, "10:00 third"}}));
}

}  // namespace
}  // namespace quillo
