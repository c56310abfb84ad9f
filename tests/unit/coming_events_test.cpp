/*
 * Checks which records count as coming, that is today's and tomorrow's events not yet shown today,
 * and how they read as lines of text. Small helpers alter records made by the shared builders, and
 * tables of cases pass them to isComingEvent and comingEventLine, which here work on a single
 * record in memory. The fixture tests then call collectComingEvents in a working directory and
 * look at both the lines it returns and the messages it leaves in messages.shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/coming_events.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;
using test::yearly;
using Texts = std::vector<std::string>;

ClockReading on(int day, int month, int year, int hour = 10, int minute = 0) {
    return clockReadingAt(day, month, year, hour, minute);
}

EventRecord shownOn(EventRecord r, int day, int month, int year) {
    r.lastDay = static_cast<std::uint16_t>(day);
    r.lastMonth = static_cast<std::uint16_t>(month);
    r.lastYear = static_cast<std::uint16_t>(year);
    return r;
}

// A record marked as deleted still stands in the file and the table, so each reader has to pass
// over it by itself.
EventRecord marked(EventRecord r) {
    r.deleted = 1;
    return r;
}

// One row of a selection table. The text in shows goes into the trace, because the shared loop
// would otherwise report the same source line for each failing row.
struct SelectionCase {
    const char* shows;
    EventRecord record;
    ClockReading today;
    bool listed;
};

// Uses EXPECT and not ASSERT, so one wrong row doesn't hide the results of the rows after it.
void expectSelection(const std::vector<SelectionCase>& cases) {
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(isComingEvent(c.record, c.today), c.listed);
    }
}

TEST(IsComingEvent, TodayAndTomorrowNotYetShownToday) {
    // 12.05.1998 was a Tuesday.
    const ClockReading today = on(12, 5, 1998, 23, 59);
    // The clock stands at 23:59, so the 14:30 event has long passed and is still listed: the time
    // of day plays no part. Weekdays count from Sunday as 0, so {3} is Wednesday. Saturday
    // 16.05.1998 with {0} covers the wrap from weekday 6 to 0, which a plain "weekday + 1" would
    // miss.
    expectSelection({
        {"today's event, its time passed or not", oneTime("a", 12, 5, 1998, 14, 30), today, true},
        {"tomorrow's event", oneTime("a", 13, 5, 1998, 9, 0), today, true},
        {"not the day after tomorrow", oneTime("a", 14, 5, 1998, 9, 0), today, false},
        {"not yesterday", oneTime("a", 11, 5, 1998, 9, 0), today, false},
        {"not the same day of another year", oneTime("a", 12, 5, 1999), today, false},
        {"not an event alerted today", shownOn(oneTime("a", 12, 5, 1998, 8, 0), 12, 5, 1998), today, false},
        {"not tomorrow's event whose notice was shown today", shownOn(oneTime("a", 13, 5, 1998), 12, 5, 1998), today,
         false},
        {"an event shown on another day", shownOn(oneTime("a", 12, 5, 1998), 12, 5, 1997), today, true},
        {"not a marked record", marked(oneTime("a", 12, 5, 1998)), today, false},
        {"monthly on the 13th, the day before", monthly("m", 13), today, true},
        {"monthly on the 13th, on the day", monthly("m", 13), on(13, 7, 2031), true},
        {"monthly on the 13th, not the day after", monthly("m", 13), on(14, 5, 1998), false},
        {"yearly on 13.05 in any year", yearly("y", 13, 5), on(12, 5, 2031), true},
        {"yearly on 13.05 not on 12.06", yearly("y", 13, 5), on(12, 6, 1998), false},
        {"weekly Wednesday on a Tuesday", weekly("w", {3}), today, true},
        {"weekly Wednesday on a Wednesday", weekly("w", {3}), on(13, 5, 1998), true},
        {"weekly Wednesday not on a Thursday", weekly("w", {3}), on(14, 5, 1998), false},
        {"weekly Sunday on a Saturday", weekly("w", {0}), on(16, 5, 1998), true},
        {"weekly Saturday on a Friday", weekly("w", {6}), on(15, 5, 1998), true},
        {"weekly Monday not on a Saturday", weekly("w", {1}), on(16, 5, 1998), false},
    });
}

TEST(IsComingEvent, TomorrowAcrossTheEndOfAMonth) {
    // Tomorrow has to carry over month and year. 30.04 leads to 01.05, but 30.05 only to 31.05.
    // After 28.02 comes 01.03 in 1900, which divides by 100 and not by 400, and 29.02 in 2000,
    // which divides by 400. On 31.12.1998 the year moves too: a one-time 01.01.1999 is listed and
    // 01.01.1998 is not, while a yearly 01.01 matches without its year.
    expectSelection({
        {"30.04: one-time 01.05 of the same year", oneTime("a", 1, 5, 1998), on(30, 4, 1998), true},
        {"30.04: not 01.05 of the next year", oneTime("a", 1, 5, 1999), on(30, 4, 1998), false},
        {"30.04: yearly 01.05", yearly("a", 1, 5), on(30, 4, 1998), true},
        {"30.05 is not the end of May", oneTime("a", 1, 6, 1998), on(30, 5, 1998), false},
        {"31.05: one-time 01.06", oneTime("a", 1, 6, 1998), on(31, 5, 1998), true},
        {"31.12.1998: one-time 01.01.1999", oneTime("a", 1, 1, 1999), on(31, 12, 1998), true},
        {"31.12.1998: yearly 01.01", yearly("a", 1, 1), on(31, 12, 1998), true},
        {"31.12.1998: not 01.01.1998", oneTime("a", 1, 1, 1998), on(31, 12, 1998), false},
        {"28.02.1999: one-time 01.03", oneTime("a", 1, 3, 1999), on(28, 2, 1999), true},
        {"28.02.1999: yearly 01.03", yearly("a", 1, 3), on(28, 2, 1999), true},
        {"28.02.1900, no leap year: 01.03", oneTime("a", 1, 3, 1900), on(28, 2, 1900), true},
        {"28.02.2000: one-time 29.02", oneTime("a", 29, 2, 2000), on(28, 2, 2000), true},
        {"28.02.2000: yearly 29.02", yearly("a", 29, 2), on(28, 2, 2000), true},
        {"28.02.2000: not one-time 01.03", oneTime("a", 1, 3, 2000), on(28, 2, 2000), false},
        {"28.02.2000: not yearly 01.03", yearly("a", 1, 3), on(28, 2, 2000), false},
        {"29.02.2000: one-time 01.03", oneTime("a", 1, 3, 2000), on(29, 2, 2000), true},
        {"29.02.2000: yearly 01.03", yearly("a", 1, 3), on(29, 2, 2000), true},
        {"28.02.1996: not 01.03", oneTime("a", 1, 3, 1996), on(28, 2, 1996), false},
        {"monthly on the 1st on 31.01", monthly("m", 1), on(31, 1, 1998), true},
        {"monthly on the 1st on 30.04", monthly("m", 1), on(30, 4, 1998), true},
        {"monthly on the 1st on 28.02.2001", monthly("m", 1), on(28, 2, 2001), true},
        {"monthly on the 1st on 29.02.2000", monthly("m", 1), on(29, 2, 2000), true},
        {"monthly on the 1st on 31.12", monthly("m", 1), on(31, 12, 1998), true},
        {"monthly on the 1st not on 28.02.2000", monthly("m", 1), on(28, 2, 2000), false},
        {"monthly on the 1st not on 30.01", monthly("m", 1), on(30, 1, 1998), false},
    });
}

TEST(ComingEventLine, DashesForWhatTheEventDoesNotUse) {
    struct Case {
        const char* shows;
        EventRecord record;
        const char* line;
    };
    // Sets all the repeat flags at once to fix their precedence. Weekly wins, so day 3 and month 4
    // must stay hidden behind dashes and only the time 07:45 appears.
    EventRecord everyWay = weekly("all", {2}, 7, 45);
    everyWay.day = 3;
    everyWay.month = 4;
    everyWay.everyMonth = 1;
    everyWay.everyYear = 1;
    // Yearly goes before monthly: the month is printed as 05, where a monthly line would have
    // dashes.
    EventRecord monthAndYear = yearly("both", 13, 5, 18, 0);
    monthAndYear.everyMonth = 1;
    // Setting only the flag leaves 9:30 in the record, so the dashes must come from wholeDay and
    // not from a time of zero.
    EventRecord wholeDayAt930 = oneTime("flag only", 1, 6, 1998, 9, 30);
    wholeDayAt930.wholeDay = 1;
    // Each line is date, time and text, with dashes as wide as the digits they replace, so the
    // columns stay aligned. In the code page row the literal is split after \xE1, because the
    // following e is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"one-time", oneTime("dentist", 12, 5, 1998, 14, 30), "12.05.1998 14:30 dentist"},
        {"monthly", monthly("rent", 13, 9, 5), "13.--.---- 09:05 rent"},
        {"yearly", yearly("birthday", 13, 5, 18, 0), "13.05.---- 18:00 birthday"},
        {"weekly", weekly("gym", {3}, 8, 15), "--.--.---- 08:15 gym"},
        {"yearly over monthly", monthAndYear, "13.05.---- 18:00 both"},
        {"weekly over every other form", everyWay, "--.--.---- 07:45 all"},
        {"whole-day one-time", wholeDay(oneTime("holiday", 1, 5, 1998)), "01.05.1998 --:-- holiday"},
        {"whole-day monthly", wholeDay(monthly("m", 1)), "01.--.---- --:-- m"},
        {"whole-day yearly", wholeDay(yearly("y", 24, 12)), "24.12.---- --:-- y"},
        {"whole-day weekly", wholeDay(weekly("w", {0})), "--.--.---- --:-- w"},
        {"whole-day dashes whatever time the record holds", wholeDayAt930, "01.06.1998 --:-- flag only"},
        {"code page 850 text as UTF-8", wholeDay(oneTime("Gr\x81\xE1" "e \x84", 1, 5, 1998)),
         "01.05.1998 --:-- Grüße ä"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(comingEventLine(c.record), c.line);
    }
}

class CollectComingEventsTest : public test::WorkDirTest {
protected:
    // An ASSERT here leaves only this helper, which is enough to keep messages.shown[0] from being
    // read in an empty list. Clearing at the end lets the next call expect exactly one message
    // again, as the failure test does twice for each language.
    void expectOnlyMessage(const char* title, const char* text) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, title);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].button, MessageButton::Ok);
        messages.shown.clear();
    }
};

TEST_F(CollectComingEventsTest, ListsTheComingEventsInFileOrder) {
    writeRecords("PATH/Quillo!.dat", {
                                         oneTime("tomorrow", 13, 5, 1998, 9, 0),
                                         oneTime("later", 14, 5, 1998, 9, 0),
                                         shownOn(oneTime("alerted", 12, 5, 1998, 8, 0), 12, 5, 1998),
                                         oneTime("dentist", 12, 5, 1998, 14, 30),
                                         marked(oneTime("gone", 12, 5, 1998)),
                                         wholeDay(monthly("rent", 13)),
                                     });
    // The lines are not sorted by date: tomorrow's 13.05 stands before today's 12.05 because its
    // record comes first. "later" is two days off, "alerted" carries today's stamp and "gone" is
    // marked, so these three drop out.
    EXPECT_EQ(collectComingEvents(nullptr, on(12, 5, 1998)),
              (Texts{"13.05.1998 09:00 tomorrow", "12.05.1998 14:30 dentist", "13.--.---- --:-- rent"}));
    EXPECT_TRUE(messages.shown.empty());
    // Nothing falls on 20.05 or 21.05. An empty list is a normal result, so it must not raise a
    // message the way a read failure does.
    EXPECT_TRUE(collectComingEvents(nullptr, on(20, 5, 1998)).empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CollectComingEventsTest, FailuresShowTheirGermanMessageInEitherLanguage) {
    // Both language settings run through the same expectations, so a translated message would fail
    // in one of the two passes.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        AppSettings.language = static_cast<std::uint16_t>(language);
        // The second pass finds the file written by the first, so it has to go before the
        // missing-file case. Removing a file that isn't there is no error for
        // std::filesystem::remove.
        std::filesystem::remove("Quillo!.dat");
        EXPECT_TRUE(collectComingEvents(nullptr, on(12, 5, 1998)).empty());
        expectOnlyMessage("FEHLER", "2!");

        // With the file in place again, the next failure comes from opening it and not from its
        // absence; the two cases have different messages.
        writeRecords("Quillo!.dat", {oneTime("dentist", 12, 5, 1998, 14, 30)});
        std::vector<std::string> lines;
        {
            // The guard lives only in this inner block, so the assertions and the file work of the
            // next pass run after it has ended. The variable lines is declared outside to survive
            // the block.
            test::NoFreeFileDescriptors full;
            lines = collectComingEvents(nullptr, on(12, 5, 1998));
        }
        EXPECT_TRUE(lines.empty());
        expectOnlyMessage("FEHLER", "Kann nicht aus QUILLO.DAT lesen!");
    }
}

}  // namespace
}  // namespace quillo
