// Skipped minutes: which minutes a tick checks, the search for what fell due
// in them against the minute-by-minute walk, and what the check raises for a
// gap, after a clock set back and at a start after time not running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "core/calendar.h"
#include "core/catch_up.h"
#include "core/due_check.h"
#include "core/event_table.h"
#include "core/last_check.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::anyRecord;
using test::monthly;
using test::oneTime;
using test::weekly;
using test::Rng;
using test::wholeDay;
using test::yearly;
using Log = std::vector<std::string>;

ClockReading at(int day, int month, int year, int hour, int minute) {
    return clockReadingAt(day, month, year, hour, minute);
}
// Turns a calendar time into the running count of minutes, so that tests can subtract times and
// build spans from plain arithmetic.
WallMinute minuteAt(int day, int month, int year, int hour, int minute) {
    return wallMinuteOf(at(day, month, year, hour, minute));
}

// Takes the record by value and returns the changed copy, so a shared record such as the dentist's
// stays as it was. Calls can be nested to switch on both notices.
EventRecord with(EventRecord r, const std::function<void(EventRecord&)>& change) {
    change(r);
    return r;
}
void warnHour(EventRecord& r) { r.warnHourBefore = 1; }
void warnDay(EventRecord& r) { r.warnDayBefore = 1; }

TEST(WallMinute, ReadingsAndMinutesMatchAcrossMonthAndYearEnds) {
    // The readings sit on either side of the calendar's awkward places: the end of a century,
    // 29.02 in leap years, and 2100, which divides by four but has no leap day.
    const ClockReading readings[] = {
        at(1, 1, 1970, 0, 0),  at(31, 12, 1999, 23, 59), at(29, 2, 2000, 12, 0), at(1, 3, 2000, 0, 0),
        at(28, 2, 2100, 8, 5), at(1, 3, 2100, 8, 5),     at(29, 2, 2024, 23, 59), at(12, 5, 1998, 14, 30),
    };
    for (const ClockReading& r : readings) {
        SCOPED_TRACE(testing::Message() << r.day << "." << r.month << "." << r.year);
        EXPECT_EQ(readingAt(wallMinuteOf(r)), r);  // the weekday included
    }
    // Checks the count of days, which the round trip above would not do alone: two conversions
    // wrong in the same way would still cancel out.
    EXPECT_EQ(minuteAt(1, 3, 2000, 0, 0) - minuteAt(28, 2, 2000, 0, 0), 2 * 1440);  // 29.02.2000 between
    EXPECT_EQ(minuteAt(1, 3, 2100, 0, 0) - minuteAt(28, 2, 2100, 0, 0), 1440);      // 2100 has none
    EXPECT_EQ(minuteAt(1, 1, 2027, 0, 0) - minuteAt(31, 12, 2026, 23, 59), 1);
}

// The expected spans include both ends, and a default span means that no minute is checked. With a
// last minute two back, the span is {now - 1, now}: the last checked minute itself is not
// repeated.
TEST(MinutesToCheck, SkippedMinutesUpToADayAndAClockSetBack) {
    const WallMinute now = minuteAt(12, 5, 1998, 14, 30);
    struct Case {
        const char* shows;
        std::optional<WallMinute> lastChecked;
        MinuteSpan expected;
    };
    // The rows pin both limits on each side. Going forward, 1440 minutes are the most that a tick
    // checks, so now - 1440 and now - 5000 both start at now - 1439. Going back, a last minute up
    // to 120 ahead of now means waiting, and 121 ahead drops it and checks just the current
    // minute.
    const Case cases[] = {
        {"the first check looks at its own minute", std::nullopt, {now, now}},
        {"the next minute", now - 1, {now, now}},
        {"the same minute again: nothing", now, {}},
        {"two minutes on: the skipped one and this one", now - 2, {now - 1, now}},
        {"a suspend of three hours", now - 180, {now - 179, now}},
        {"exactly a day", now - 1440, {now - 1439, now}},
        {"more than a day: the last day only", now - 5000, {now - 1439, now}},
        {"the clock set back an hour: nothing until it passes the last minute", now + 60, {}},
        {"set back by exactly two hours: still waiting", now + 120, {}},
        {"set back by more than two hours: checking resumes now", now + 121, {now, now}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(minutesToCheck(c.lastChecked, now), c.expected);
    }
}

// ---- the search against the walk ----------------------------------------------

std::string describe(const std::vector<MissedEvent>& alerts) {
    std::string out;
    for (const MissedEvent& m : alerts) {
        char line[80];
        // One line per alert, with the minute it belongs to, its index in the table and its kind:
        // 0 for the event, 1 for the hour notice, 2 for the day notice. The word "stamps" is added
        // when the match is to mark the record as shown on that day.
        std::snprintf(line, sizeof line, "%02d.%02d.%04d %02d:%02d #%d kind %d%s\n", m.at.day, m.at.month, m.at.year,
                      m.at.hour, m.at.minute, m.index, static_cast<int>(m.match.kind),
                      m.match.marksShown ? " stamps" : "");
        out += line;
    }
    return out;
}

// The walk serves as the reference: it goes through the span minute by minute, while the search
// has to reach the same alerts, in the same order, by its own means. A change to the rules for
// when an event is due has to reach both.
TEST(FindMissedEvents, FindsWhatTheMinuteByMinuteWalkFindsOnRandomTables) {
    // Gaps ending around month and year ends, leap days and an ordinary day.
    const ClockReading ends[] = {
        at(1, 1, 2027, 0, 30), at(31, 12, 2026, 23, 59), at(1, 3, 2024, 1, 0),  at(29, 2, 2024, 23, 0),
        at(1, 3, 2023, 0, 0),  at(1, 5, 2026, 9, 15),    at(31, 5, 2026, 8, 0), at(12, 5, 1998, 14, 30),
    };
    // The lengths lie around the edges of an hour and a day. 2 is the shortest gap with a skipped
    // minute, and 1440 is the longest span that a tick is ever given.
    const WallMinute lengths[] = {2, 3, 59, 60, 61, 119, 181, 720, 1439, 1440};
    // The fixed seed gives the same tables on every run, so a failure can be repeated. One
    // generator serves all rounds: adding an end or a length shifts the tables of the rounds after
    // it.
    Rng rng(20260512);
    for (const ClockReading& end : ends) {
        for (const WallMinute length : lengths) {
            std::vector<EventRecord> table;
            for (int i = 0; i < 120; ++i) table.push_back(anyRecord(rng, end));
            // Moves the end of the gap back by a random number of minutes, so that the gaps do not
            // all stop at the round times listed above.
            const WallMinute last = wallMinuteOf(end) - rng.below(90);
            // Both ends are checked, hence the + 1: a length of 2 gives {last - 1, last}.
            const MinuteSpan span{last - length + 1, last};
            const auto walked = walkMissedMinutes(table, span);
            const auto found = findMissedEvents(table, span);
            // Borrows describe to print the end of the gap. The index 0 and the empty match are
            // only there to fill the entry.
            SCOPED_TRACE(testing::Message() << "gap of " << length << " minutes up to "
                                            << describe({{readingAt(last), 0, {}}}));
            // The texts are compared first because a difference is readable there. The comparison
            // of the whole values after it also covers whatever describe leaves out.
            ASSERT_EQ(describe(found), describe(walked));
            ASSERT_EQ(found, walked);
        }
    }
}

TEST(FindMissedEvents, OnlyADeleteFlagOfOneHidesARecord) {
    // A damaged or foreign file may hold other values in the flag: those
    // records are live, for the search as for the minute-by-minute check.
    const EventRecord dentist = oneTime("dentist", 12, 5, 1998, 14, 30);
    auto flagged = [&](std::uint32_t deleted) { return with(dentist, [=](EventRecord& r) { r.deleted = deleted; }); };
    // The hidden record comes first, so the indexes expected below, 1 to 3, also show that a
    // result counts places in the whole table and not just among the live records.
    const std::vector<EventRecord> table = {flagged(1), flagged(2), flagged(0xFFFFFFFF), flagged(0)};
    const MinuteSpan span{minuteAt(12, 5, 1998, 14, 0), minuteAt(12, 5, 1998, 15, 0)};
    std::vector<int> found;
    for (const MissedEvent& m : findMissedEvents(table, span)) found.push_back(m.index);
    EXPECT_EQ(found, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(findMissedEvents(table, span), walkMissedMinutes(table, span));
}

TEST(FindMissedEvents, EachEventOnceWithItsOwnMinuteAndNoticesOnlyWhenTheirEventIsOutside) {
    // 12.05.1998 was a Tuesday.
    const EventRecord dentist = with(with(oneTime("dentist", 12, 5, 1998, 14, 30), warnHour), warnDay);
    // Weekdays count from Sunday as 0, so 2 is Tuesday.
    const EventRecord tuesdayGym = with(weekly("gym", {2}, 8, 15), warnHour);
    struct Case {
        const char* shows;
        EventRecord record;
        ClockReading from, to;  // the gap, both ends checked
        std::string expected;
    };
    // A notice is dropped when its event lies in the same gap, since the event's own alert says
    // more. The hour notice belongs to one minute, 13:30 for an event at 14:30. The day notice is
    // due all through the day before, so a gap that starts at 20:00 on that day reports it at
    // 20:00. A whole-day event likewise takes the first checked minute of its day: 00:00 if the
    // gap covers midnight, otherwise 09:00 for a gap starting then.
    const Case cases[] = {
        {"the event and its hour notice in the gap: the event alone", dentist, at(12, 5, 1998, 13, 0),
         at(12, 5, 1998, 15, 0), "12.05.1998 14:30 #0 kind 0 stamps\n"},
        {"only the hour notice in the gap", dentist, at(12, 5, 1998, 13, 0), at(12, 5, 1998, 14, 0),
         "12.05.1998 13:30 #0 kind 1\n"},
        {"the day notice with the event after the gap", dentist, at(11, 5, 1998, 20, 0), at(12, 5, 1998, 10, 0),
         "11.05.1998 20:00 #0 kind 2 stamps\n"},
        {"the day notice and the event in the gap: the event alone", dentist, at(11, 5, 1998, 20, 0),
         at(12, 5, 1998, 19, 59), "12.05.1998 14:30 #0 kind 0 stamps\n"},
        {"the day notice before the gap's start is not caught up", dentist, at(12, 5, 1998, 0, 0),
         at(12, 5, 1998, 13, 0), ""},
        {"a whole-day event at the first minute of its day", wholeDay(oneTime("w", 12, 5, 1998)),
         at(11, 5, 1998, 23, 0), at(12, 5, 1998, 3, 0), "12.05.1998 00:00 #0 kind 0 stamps\n"},
        {"a whole-day event whose day began before the gap", wholeDay(oneTime("w", 12, 5, 1998)),
         at(12, 5, 1998, 9, 0), at(12, 5, 1998, 10, 0), "12.05.1998 09:00 #0 kind 0 stamps\n"},
        {"a weekly event after midnight, notice left out", tuesdayGym, at(11, 5, 1998, 23, 0), at(12, 5, 1998, 9, 0),
         "12.05.1998 08:15 #0 kind 0 stamps\n"},
        {"a monthly event over a month end", with(monthly("rent", 1), warnDay), at(30, 4, 1998, 12, 0),
         at(1, 5, 1998, 1, 0), "01.05.1998 00:00 #0 kind 0 stamps\n"},
        {"a yearly event on the leap day", yearly("leap", 29, 2, 7, 0), at(28, 2, 2024, 12, 0), at(29, 2, 2024, 12, 0),
         "29.02.2024 07:00 #0 kind 0 stamps\n"},
        {"the stamp of the day keeps a whole-day event quiet",
         with(wholeDay(oneTime("w", 12, 5, 1998)),
              [](EventRecord& r) {
                  // The stamp equals the day of the gap, which means the event was already shown
                  // on that day.
                  r.lastDay = 12;
                  r.lastMonth = 5;
                  r.lastYear = 1998;
              }),
         at(12, 5, 1998, 9, 0), at(12, 5, 1998, 10, 0), ""},
        {"a deleted record", with(dentist, [](EventRecord& r) { r.deleted = 1; }), at(12, 5, 1998, 13, 0),
         at(12, 5, 1998, 15, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const MinuteSpan span{wallMinuteOf(c.from), wallMinuteOf(c.to)};
        EXPECT_EQ(describe(findMissedEvents({c.record}, span)), c.expected);
        // The walk has to meet the same expectation. The random test only shows that the two
        // agree, not that they are right.
        EXPECT_EQ(describe(walkMissedMinutes({c.record}, span)), c.expected);
    }
}

// ---- what the check raises --------------------------------------------------

class Presenter : public AlertPresenter {
public:
    // Stands in for the alert window. The log entry is written before whileOpen runs, so a
    // callback can tell from the size of the log which alert is open. The callback may run a
    // further check, which then finishes before this alert has its answer. An answer of 1 deletes
    // the event.
    int presentAlert(const AlertInfo& info) override {
        char line[96];
        std::snprintf(line, sizeof line, "alert %s kind %d weekday %d", info.text.c_str(), static_cast<int>(info.kind),
                      info.weekday);
        log.push_back(line);
        if (whileOpen) whileOpen();
        return deleteAnswer;
    }
    void launchProgram(const std::string& program) override { log.push_back("start " + program); }
    void beepSweep() override { log.push_back("beep"); }

    // Alerts, beeps and program starts share one log, so that the tests can compare their order as
    // well.
    std::vector<std::string> log;
    int deleteAnswer = 0;
    std::function<void()> whileOpen;
};

class CatchUpTest : public test::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        // Sends the state file into the test's own folder, so no run touches that of the user. The
        // base class has to be set up first because dir() is used here.
        setenv("XDG_STATE_HOME", (dir() / "state").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        WorkDirTest::TearDown();
    }
    // Goes through the data file instead of filling the table directly, since the tests read
    // stamps and delete flags back from that file.
    void load(const std::vector<EventRecord>& records) {
        writeRecords("Quillo!.dat", records);
        loadEvents(nullptr);
    }
    void check(const ClockReading& now) { runDueCheck(state, now, presenter, nullptr); }
    std::string stateFile() const { return (dir() / "state" / "quillo" / "last-check").string(); }
    void writeStateFile(const std::string& content) const {
        std::filesystem::create_directories(dir() / "state" / "quillo");
        std::ofstream(stateFile(), std::ios::binary) << content;
    }

    // Carries the last checked minute from one check to the next within a test. Each test gets a
    // new fixture and so begins without such a minute, unless it sets one.
    DueCheckState state;
    Presenter presenter;
};

TEST_F(CatchUpTest, ASuspendRaisesEveryEventOfTheGapOnceWithItsOwnMinute) {
    EventRecord program = oneTime("backup", 12, 5, 1998, 9, 0);
    // An event that starts a program shows no alert: the log gets "beep" and "start backup" in its
    // place.
    program.startProgram = 1;
    program.sound = 1;
    // The table is deliberately not in order of time. The alerts are expected by due minute:
    // birthday at 00:00, gym at 08:15, backup at 09:00, dentist at 14:30. The dentist's hour
    // notice at 13:30 is left out because the event is in the gap too.
    load({with(oneTime("dentist", 12, 5, 1998, 14, 30), warnHour), weekly("gym", {2}, 8, 15), program,
          wholeDay(oneTime("birthday", 12, 5, 1998)), oneTime("later", 12, 5, 1998, 16, 0)});
    // With no earlier minute to go by, this checks 22:00 alone and sets the start of the gap. The
    // next check then covers 22:01 to 15:00, which is 1020 minutes.
    check(at(11, 5, 1998, 22, 0));  // Monday evening
    EXPECT_TRUE(presenter.log.empty());
    check(at(12, 5, 1998, 15, 0));  // after a night's suspend
    EXPECT_EQ(presenter.log, (Log{"alert birthday kind 0 weekday 2", "alert gym kind 0 weekday 2",
                                                       "beep", "start backup", "alert dentist kind 0 weekday 2"}));
    const auto records = readRecords("Quillo!.dat");
    for (int i : {0, 1, 2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_tuple(records[i].lastDay, records[i].lastMonth, records[i].lastYear),
                  std::make_tuple(12, 5, 1998));
    }
    // The event at 16:00 lies after the gap, so it must stay unstamped to be raised later.
    EXPECT_EQ(records[4].lastDay, 0);
    presenter.log.clear();
    check(at(12, 5, 1998, 15, 1));
    check(at(12, 5, 1998, 16, 0));
    EXPECT_EQ(presenter.log, Log{"alert later kind 0 weekday 2"});
}

TEST_F(CatchUpTest, TheHourThatTheClocksSkipInSpringIsCheckedToo) {
    load({oneTime("at 02:30", 29, 3, 2026, 2, 30)});
    check(at(29, 3, 2026, 1, 59));
    // Only one real minute has passed, but by the wall clock it is 61. The check counts wall
    // minutes, so 02:00 to 02:59 are treated as skipped and the event at 02:30 is found.
    check(at(29, 3, 2026, 3, 0));  // the clocks go from 02:00 to 03:00
    EXPECT_EQ(presenter.log, Log{"alert at 02:30 kind 0 weekday 0"});
}

TEST_F(CatchUpTest, AStampSetInTheGapCountsForTheDayItFellDue) {
    // A weekly whole-day event on Monday and Tuesday not yet shown on Monday,
    // suspended from Monday morning to Tuesday noon: Monday's alert, then
    // Tuesday's, each once.
    load({wholeDay(weekly("standup", {1, 2}))});
    // This is 1621 minutes before the check, so the span is cut to the last 1440 and begins on
    // Monday at 12:01. That is still Monday, and a whole-day event is due at any minute of its
    // day.
    state.lastChecked = minuteAt(11, 5, 1998, 8, 59);
    check(at(12, 5, 1998, 12, 0));
    // Monday's alert has to stamp Monday's date. If it stamped the day of the check, the record
    // would count as shown on Tuesday and the second alert would be missing.
    EXPECT_EQ(presenter.log, (Log{"alert standup kind 0 weekday 1", "alert standup kind 0 weekday 2"}));
    EXPECT_EQ(readRecords("Quillo!.dat")[0].lastDay, 12);
}

TEST_F(CatchUpTest, AnEventDeletedInItsFirstAlertOfTheGapIsNotRaisedAgain) {
    load({wholeDay(weekly("standup", {1, 2}))});
    // The answer comes during Monday's alert, when Tuesday's is still to follow in the same gap.
    // The deletion therefore has to count for the rest of the gap as well as reach the file.
    presenter.deleteAnswer = 1;
    state.lastChecked = minuteAt(11, 5, 1998, 8, 59);
    check(at(12, 5, 1998, 12, 0));
    EXPECT_EQ(presenter.log, Log{"alert standup kind 0 weekday 1"});
    EXPECT_EQ(readRecords("Quillo!.dat")[0].deleted, 1u);
    EXPECT_EQ(PurgePending, 1u);
}

TEST_F(CatchUpTest, ATickInsideAnAlertOfTheGapDoesNotRaiseARecordTwice) {
    load({wholeDay(oneTime("first", 12, 5, 1998)), wholeDay(oneTime("second", 12, 5, 1998))});
    state.lastChecked = minuteAt(11, 5, 1998, 22, 0);
    // The size of the log limits this to one nested tick: by the time the second alert opens, the
    // log holds two entries. Whichever of the two checks raises the second record, the other must
    // leave it alone.
    presenter.whileOpen = [&] {
        // The next minute's tick while the gap's first alert is open.
        if (presenter.log.size() == 1) check(at(12, 5, 1998, 8, 1));
    };
    check(at(12, 5, 1998, 8, 0));
    EXPECT_EQ(presenter.log, (Log{"alert first kind 0 weekday 2", "alert second kind 0 weekday 2"}));
}

// After the first pass the last checked minute is 02:59. The second 02:00 is 59 minutes behind it,
// within the two hours of waiting, so the whole repeated hour checks nothing. 03:00 is then simply
// the next minute.
TEST_F(CatchUpTest, AClockSetBackChecksNoMinuteTwice) {
    load({oneTime("at 02:30", 25, 10, 2026, 2, 30), oneTime("at 03:10", 25, 10, 2026, 3, 10)});
    for (int minute = 0; minute <= 59; ++minute) check(at(25, 10, 2026, 2, minute));
    // The clocks go back from 03:00 to 02:00: the second 02:30 stays quiet.
    for (int minute = 0; minute <= 59; ++minute) check(at(25, 10, 2026, 2, minute));
    for (int minute = 0; minute <= 10; ++minute) check(at(25, 10, 2026, 3, minute));
    EXPECT_EQ(presenter.log, (Log{"alert at 02:30 kind 0 weekday 0", "alert at 03:10 kind 0 weekday 0"}));
}

// The step back is 180 minutes, more than the 120 for which a check waits. Waiting for 13:00 to
// come round again would lose both events.
TEST_F(CatchUpTest, AClockCorrectedBackByMoreThanTwoHoursResumesAtTheNewTime) {
    load({oneTime("at 10:00", 12, 5, 1998, 10, 0), oneTime("at 10:01", 12, 5, 1998, 10, 1)});
    check(at(12, 5, 1998, 13, 0));  // a clock three hours fast
    check(at(12, 5, 1998, 10, 0));  // put right
    check(at(12, 5, 1998, 10, 1));
    EXPECT_EQ(presenter.log, (Log{"alert at 10:00 kind 0 weekday 2", "alert at 10:01 kind 0 weekday 2"}));
}

TEST_F(CatchUpTest, AStartCatchesUpFromTheStateFile) {
    load({oneTime("overnight", 12, 5, 1998, 3, 0), oneTime("long ago", 10, 5, 1998, 3, 0)});
    // Emptied so that the alert can only come from records that the start reads from the data file
    // itself.
    EventTable.clear();
    // The gap runs from 22:01 to 08:00. The event of 10.05 lies before it and stays quiet.
    writeStateFile("1998-05-11 22:00\n");
    catchUpAtStart(state, at(12, 5, 1998, 8, 0), presenter, nullptr);
    EXPECT_EQ(presenter.log, Log{"alert overnight kind 0 weekday 2"});
    // The start also leaves the path in the state, which the later checks need in order to write
    // their minutes.
    EXPECT_EQ(state.stateFile, stateFile());

    // The state file now holds the minute of the start, which the first tick
    // does not check again; later ticks write theirs.
    std::ifstream in(stateFile());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1998-05-12 08:00");
    check(at(12, 5, 1998, 8, 0));
    check(at(12, 5, 1998, 8, 1));
    // Opened afresh, because the first stream has already read its line and would not show the new
    // content.
    std::ifstream again(stateFile());
    std::getline(again, line);
    EXPECT_EQ(line, "1998-05-12 08:01");
    EXPECT_EQ(presenter.log.size(), 1u);
}

// The file must not run ahead of the alerts: a minute written too early would be lost if the
// program ended with its alert still open.
TEST_F(CatchUpTest, AMinuteCountsAsCheckedInTheStateFileWhenItsAlertsAreAnswered) {
    load({oneTime("first", 12, 5, 1998, 14, 30), oneTime("next", 12, 5, 1998, 14, 31)});
    state.stateFile = stateFile();
    check(at(12, 5, 1998, 14, 29));
    std::vector<std::optional<WallMinute>> seen;
    // Runs for both alerts, the second nested in the first. The order of readings is: first alert
    // open, second alert open, second about to close, first about to close after the nested check
    // has returned. That makes four.
    presenter.whileOpen = [&] {
        seen.push_back(readLastCheck(stateFile()));
        // The next minute's tick while the first alert is still open.
        if (presenter.log.size() == 1) check(at(12, 5, 1998, 14, 31));
        seen.push_back(readLastCheck(stateFile()));
    };
    check(at(12, 5, 1998, 14, 30));
    // Ended while the alerts were open, the program would check 14:30 again.
    const WallMinute before = minuteAt(12, 5, 1998, 14, 29);
    // The last of the four matters most: the check of 14:31 is over by then, yet the file still
    // says 14:29 because the alert of 14:30 has no answer.
    EXPECT_EQ(seen, (std::vector<std::optional<WallMinute>>{before, before, before, before}));
    EXPECT_EQ(readLastCheck(stateFile()), minuteAt(12, 5, 1998, 14, 31));
    EXPECT_EQ(presenter.log, (Log{"alert first kind 0 weekday 2", "alert next kind 0 weekday 2"}));
}

TEST_F(CatchUpTest, TheStateFileIsWrittenOncePerMinuteChecked) {
    // With an empty table every tick of a minute tries that minute again;
    // the file is not written again for it.
    state.stateFile = stateFile();
    state.lastChecked = minuteAt(12, 5, 1998, 14, 0);
    check(at(12, 5, 1998, 14, 30));
    // The skipped minutes count as done, but 14:30 itself does not while the table is empty, so
    // the file stops one minute short.
    EXPECT_EQ(readLastCheck(stateFile()), minuteAt(12, 5, 1998, 14, 29));
    // Removing the file makes a second write visible: if the repeated tick wrote again, the file
    // would be back.
    std::filesystem::remove(stateFile());
    check(at(12, 5, 1998, 14, 30));
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

TEST_F(CatchUpTest, AFirstStartOrADamagedStateFileCatchesUpNothing) {
    // Each content misses the exact form of one valid minute and a line end: no line end, text
    // after it, a day or an hour that does not exist. The one with the single-digit month has a
    // second line end and so the same 17 characters as a valid file, which means the length alone
    // cannot decide.
    const char* contents[] = {nullptr, "", "1998-05-11 22:00", "1998-05-11 22:00\nmore", "1998-02-30 22:00\n",
                              "1998-05-11 24:00\n", "1998-5-11 22:00\n\n", "yesterday evening"};
    for (const char* content : contents) {
        SCOPED_TRACE(content == nullptr ? "no file" : content);
        std::filesystem::remove_all(dir() / "state");
        if (content != nullptr) writeStateFile(content);
        load({oneTime("overnight", 12, 5, 1998, 3, 0)});
        EventTable.clear();
        // Clears what the previous content left behind. A last minute or a path carried over would
        // hide a wrong result.
        state = {};
        presenter.log.clear();
        catchUpAtStart(state, at(12, 5, 1998, 8, 0), presenter, nullptr);
        // Without a last minute the tick below is a first check and looks at 08:00 alone, so the
        // event at 03:00 is not raised.
        EXPECT_FALSE(state.lastChecked);
        loadEvents(nullptr);
        check(at(12, 5, 1998, 8, 0));
        EXPECT_TRUE(presenter.log.empty());
    }
}

TEST(LastCheckFile, LivesInTheStateFolder) {
    // Copied into a string at once, because the pointer from getenv may no longer hold after the
    // setenv calls below.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", "/home/anna", 1);
    setenv("XDG_STATE_HOME", "/var/state/anna", 1);
    EXPECT_EQ(lastCheckFilePath(), "/var/state/anna/quillo/last-check");
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: not used
    EXPECT_EQ(lastCheckFilePath(), "/home/anna/.local/state/quillo/last-check");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(lastCheckFilePath(), "/home/anna/.local/state/quillo/last-check");
    unsetenv("HOME");
    // With neither variable to go by, the result is an empty path rather than one relative to the
    // working folder.
    EXPECT_EQ(lastCheckFilePath(), "");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(CatchUpTest, TheStateFileHoldsOneMinuteAsALine) {
    const std::string path = stateFile();
    EXPECT_FALSE(readLastCheck(path));
    ASSERT_TRUE(writeLastCheck(path, minuteAt(29, 2, 2024, 23, 59)));  // the folder is made
    EXPECT_EQ(readLastCheck(path), minuteAt(29, 2, 2024, 23, 59));
    // Read as binary so that the line end is compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "2024-02-29 23:59\n");
    // Nothing with the .new ending may stay beside the file after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

}  // namespace
}  // namespace quillo

#include "core/window_texts.h"

namespace quillo {
namespace {

TEST(CatchUpAlert, AWeeklyEventCaughtUpAfterMidnightNamesTheDayItFellDue) {
    AlertInfo info;
    info.hour = 20;
    info.text = "choir";
    info.weekday = 1;  // Monday evening, shown on Tuesday morning
    // The weekday comes from the alert and not from the clock: 12.05.1998 is a Tuesday, but the
    // line says Monday ("montags"). The line with the current time still shows the moment of
    // display.
    EXPECT_EQ(alertDateLine(info, at(12, 5, 1998, 7, 0), 0), "Termin: montags");
    EXPECT_EQ(alertOpening(info, at(12, 5, 1998, 7, 0), 1).currentLine, "Actual: 12.05.1998 - 07:00");
}

}  // namespace
}  // namespace quillo
