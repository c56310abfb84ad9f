/*
 * Checks how due events are found and raised, from the rule for a single record up to a whole
 * check against a real event file. The rule is tested as a table of records and clock readings,
 * and the walk through the event table is compared with a plain collection of the due records. The
 * remaining tests run complete checks with a fake presenter that logs what was asked of it. Its
 * hook runs while an alert is open, so that a test can reload the table, rewrite the file or start
 * a second check at that point. The stamp of the last day shown, the delete mark and the minute
 * last checked are the state these tests follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/calendar.h"
#include "core/due_check.h"
#include "core/event_table.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;
using test::yearly;

ClockReading at(int day, int month, int year, int hour, int minute) { return clockReadingAt(day, month, year, hour, minute); }

// Takes the record by value, so a base record such as dentist stays unchanged and can serve many
// rows. Calls can be nested to combine several changes.
EventRecord with(EventRecord r, std::function<void(EventRecord&)> change) {
    change(r);
    return r;
}

void warnHour(EventRecord& r) { r.warnHourBefore = 1; }
void warnDay(EventRecord& r) { r.warnDayBefore = 1; }
// The state of a record whose event was already raised on that day.
void shownOn12May1998(EventRecord& r) {
    r.lastDay = 12;
    r.lastMonth = 5;
    r.lastYear = 1998;
}

// The last value is true for the event itself and for the one-day notice, but false for the
// one-hour notice. That fits the rule tested further down that a one-hour notice leaves the record
// unstamped, so the event can still come an hour later.
constexpr EventMatch NotDue{false, AlertKind::Event, false};
constexpr EventMatch Alert{true, AlertKind::Event, true};
constexpr EventMatch HourNotice{true, AlertKind::HourAhead, false};
constexpr EventMatch DayNotice{true, AlertKind::DayAhead, true};

// The notices count within one month or one day and do not carry over. On 31 May the next day
// would be 32, which matches no record for the 1st, and at 23:30 the next hour would be 24, which
// matches no event at 0:30. On 30 April the next day counts as 31, so a monthly record on the 31st
// gets its notice although April has no such day.
TEST(MatchEvent, Rules) {
    const EventRecord dentist = oneTime("dentist", 12, 5, 1998, 14, 30);
    // 12.05.1998 was a Tuesday, 11.05.1998 a Monday.
    const EventRecord monThu = weekly("gym", {1, 4}, 8, 15);
    struct Case {
        const char* shows;
        EventRecord record;
        ClockReading now;
        EventMatch expected;
    };
    // Records that are due all day, such as monthly and whole-day ones, match at any reading of
    // their day. That is why a monthly event at 9:00 with a one-hour notice gives the event itself
    // at 8:00: it is due already. Timed one-time, yearly and weekly records match in their own
    // minute only.
    const Case cases[] = {
        {"a one-time event at its minute", dentist, at(12, 5, 1998, 14, 30), Alert},
        {"not a minute early", dentist, at(12, 5, 1998, 14, 29), NotDue},
        {"not in another year", dentist, at(12, 5, 1999, 14, 30), NotDue},
        {"not twice on the day it was shown", with(dentist, shownOn12May1998), at(12, 5, 1998, 14, 30), NotDue},
        {"one-hour notice", with(dentist, warnHour), at(12, 5, 1998, 13, 30), HourNotice},
        {"one-hour notice also after the day was stamped", with(with(dentist, warnHour), shownOn12May1998),
         at(12, 5, 1998, 13, 30), HourNotice},
        {"the event itself after its one-hour notice", with(dentist, warnHour), at(12, 5, 1998, 14, 30), Alert},
        {"one-day notice at the first check of the day before", with(dentist, warnDay), at(11, 5, 1998, 0, 0), DayNotice},
        {"one-day notice late on the day before", with(dentist, warnDay), at(11, 5, 1998, 23, 59), DayNotice},
        {"a one-day notice counts any non-zero flag", with(dentist, [](EventRecord& r) { r.warnDayBefore = 7; }),
         at(11, 5, 1998, 9, 0), DayNotice},
        {"no one-day notice for the 1st of a month", with(oneTime("first", 1, 6, 1998, 9, 0), warnDay),
         at(31, 5, 1998, 9, 0), NotDue},
        {"no one-hour notice past midnight", with(oneTime("early", 13, 5, 1998, 0, 30), warnHour),
         at(12, 5, 1998, 23, 30), NotDue},
        {"a whole-day event at the first check of its day", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 0, 0), Alert},
        {"a whole-day event when started late", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 23, 59), Alert},
        {"yearly in any year at its time", yearly("xmas", 24, 12, 18, 0), at(24, 12, 2031, 18, 0), Alert},
        {"yearly one-hour notice one hour before", with(yearly("xmas", 24, 12, 18, 0), warnHour), at(24, 12, 2031, 17, 0),
         HourNotice},
        {"yearly one-hour notice not two hours before", with(yearly("xmas", 24, 12, 18, 0), warnHour),
         at(24, 12, 2031, 16, 0), NotDue},
        {"yearly needs everyYear to be exactly 1", with(yearly("x", 24, 12, 18, 0), [](EventRecord& r) { r.everyYear = 2; }),
         at(24, 12, 2031, 18, 0), NotDue},
        {"monthly at any time of its day", monthly("rent", 15, 9, 0), at(15, 7, 2003, 23, 59), Alert},
        {"monthly one-day notice the day before", with(monthly("rent", 15), warnDay), at(14, 2, 2003, 8, 0), DayNotice},
        {"monthly on the 1st has no one-day notice", with(monthly("rent", 1), warnDay), at(31, 1, 2003, 8, 0), NotDue},
        {"monthly on the 31st is noticed on the 30th", with(monthly("m31", 31), warnDay), at(30, 4, 2003, 8, 0), DayNotice},
        {"monthly on the 31st is not due in April", monthly("m31", 31), at(30, 4, 2003, 8, 0), NotDue},
        {"monthly never has a one-hour notice", with(monthly("rent", 15, 9, 0), warnHour), at(15, 7, 2003, 8, 0), Alert},
        {"weekly on Monday at its time", monThu, at(11, 5, 1998, 8, 15), Alert},
        {"weekly on Thursday at its time", monThu, at(14, 5, 1998, 8, 15), Alert},
        {"weekly not on Tuesday", monThu, at(12, 5, 1998, 8, 15), NotDue},
        {"weekly not at another minute", monThu, at(11, 5, 1998, 8, 16), NotDue},
        {"weekly one-hour notice", with(monThu, warnHour), at(11, 5, 1998, 7, 15), HourNotice},
        {"weekly whole-day at the first check", wholeDay(weekly("w", {1})), at(11, 5, 1998, 0, 0), Alert},
        {"weekly whole-day has no one-hour notice", with(wholeDay(weekly("w", {1})), warnHour), at(11, 5, 1998, 23, 0),
         Alert},
        {"a weekly wholeDay of 2 is neither whole-day nor timed",
         with(weekly("w", {1}, 8, 15), [](EventRecord& r) { r.wholeDay = 2; }), at(11, 5, 1998, 8, 15), NotDue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(matchEvent(c.record, c.now), c.expected);
    }
}

// Index 1 is a minute too late and index 2 is marked as deleted, which leaves 0, 3 and 4. The
// results carry positions in the whole table, not positions among the live records.
TEST(CollectDueEvents, SkipsRecordsThatAreNotLiveAndKeepsTableOrder) {
    const ClockReading now = at(12, 5, 1998, 14, 30);
    std::vector<EventRecord> table = {oneTime("a", 12, 5, 1998, 14, 30), oneTime("b", 12, 5, 1998, 14, 31),
                                      oneTime("c", 12, 5, 1998, 14, 30), wholeDay(oneTime("d", 12, 5, 1998)),
                                      oneTime("e", 12, 5, 1998, 14, 30)};
    table[2].deleted = 1;
    table[4].deleted = 2;  // only 1 marks a record: a damaged file's other values leave it live
    const auto due = collectDueEvents(table, now);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].index, 0);
    EXPECT_EQ(due[1].index, 3);
    EXPECT_EQ(due[2].index, 4);
}

// The single-step walk has to agree with the collected list from any starting point. Eight
// readings with 20 tables each give 160 tables of 60 records.
TEST(NextDueEvent, TheWalkFindsWhatCollectDueEventsStatesOnRandomTables) {
    // Readings around month and year ends, a leap day and ordinary days.
    const ClockReading readings[] = {
        at(31, 12, 2026, 23, 59), at(1, 1, 2027, 0, 0), at(28, 2, 2024, 23, 30), at(29, 2, 2024, 12, 0),
        at(30, 4, 2026, 22, 59),  at(1, 5, 2026, 9, 15), at(12, 5, 1998, 14, 30), at(17, 5, 2001, 0, 0),
    };
    // The fixed seed gives the same tables in each run, so a failure can be repeated.
    test::Rng rng(19980512);
    for (const ClockReading& now : readings) {
        for (int round = 0; round < 20; ++round) {
            std::vector<EventRecord> table;
            for (int i = 0; i < 60; ++i) {
                EventRecord r = test::anyRecord(rng, now);
                if (rng.chance(3)) r.deleted = 2;  // not a mark: the record stays live
                table.push_back(r);
            }
            // Half of the records exactly at the reading, so that many fall due.
            for (EventRecord& r : table) {
                if (!rng.chance(50)) continue;
                r.hour = static_cast<std::uint8_t>(now.hour);
                r.minute = static_cast<std::uint8_t>(now.minute);
            }
            const std::vector<DueEvent> due = collectDueEvents(table, now);
            // From every start, the walk's next record is the first due one at or after it.
            for (int from = -1; from <= static_cast<int>(table.size()); ++from) {
                SCOPED_TRACE(testing::Message() << "reading " << now.day << "." << now.month << "." << now.year << " "
                                                << now.hour << ":" << now.minute << ", round " << round
                                                << ", from " << from);
                // The list is in table order, so the first entry with a large enough index is the
                // nearest one. An index of -1 says that no due record is left.
                auto expected = std::find_if(due.begin(), due.end(), [&](const DueEvent& d) { return d.index >= from; });
                const DueEvent next = nextDueEvent(table, now, from);
                ASSERT_EQ(next.index, expected == due.end() ? -1 : expected->index);
                if (expected != due.end()) {
                    ASSERT_EQ(next.match, expected->match);
                }
            }
        }
    }
}

// The number of tones follows from the ends and the step: 2180 minus 700 is 1480, which is 37
// steps of 40 and so 38 tones. At 5 ms each the sweep lasts 190 ms.
TEST(BeepSweep, ThirtyEightRisingTonesOfFiveMilliseconds) {
    const auto tones = beepSweepTones();
    EXPECT_EQ(tones.front().frequencyHz, 700);
    EXPECT_EQ(tones.back().frequencyHz, 2180);
    for (std::size_t i = 1; i < tones.size(); ++i) EXPECT_EQ(tones[i].frequencyHz - tones[i - 1].frequencyHz, 40);
    for (const Tone& t : tones) EXPECT_EQ(t.milliseconds, 5);
}

// Records what the check asked for, in order, and answers alerts as told.
class FakePresenter : public AlertPresenter {
public:
    // The call returns only when the alert counts as answered. The alert is logged before the hook
    // runs, so the hook already finds it in the lists. A hook may start another check and so come
    // back into this method.
    int presentAlert(const AlertInfo& info) override {
        log.push_back("alert " + info.text);
        alerts.push_back(info);
        if (whileOpen) whileOpen(info);
        return deleteAnswer;
    }
    void launchProgram(const std::string& program) override { log.push_back("start " + program); }
    void beepSweep() override { log.push_back("beep"); }

    std::vector<std::string> log;
    std::vector<AlertInfo> alerts;
    // The answer to each alert until a test changes it; 1 asks to delete the event.
    int deleteAnswer = 0;
    // Runs while an alert is open; left empty, nothing happens in between.
    std::function<void(const AlertInfo&)> whileOpen;
};

// Gives each test its own folder, check state and presenter. The event table, CurrentIndex and
// PurgePending are globals outside the fixture.
class RunDueCheckTest : public test::WorkDirTest {
protected:
    // Calls within one test share the state, so a second call for the same minute does nothing, as
    // with the running program.
    void check(const ClockReading& now) { runDueCheck(state, now, presenter, nullptr); }
    // Writes the file and reads it back, so file and table agree at the start. A test that calls
    // writeRecords alone changes the file behind the table's back.
    void load(const std::vector<EventRecord>& records) {
        writeRecords("Quillo!.dat", records);
        loadEvents(nullptr);
    }
    DueCheckState state;
    FakePresenter presenter;
};

// If the empty check recorded 14:30, the event loaded within the same minute would be taken as
// checked already and never be raised.
TEST_F(RunDueCheckTest, AnEmptyTableDoesNotRecordTheMinute) {
    check(at(12, 5, 1998, 14, 30));
    EXPECT_FALSE(state.lastChecked);
    load({oneTime("dentist", 12, 5, 1998, 14, 30)});
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(presenter.log, std::vector<std::string>{"alert dentist"});
}

TEST_F(RunDueCheckTest, AnEventFiresOnceAndItsDateIsStampedInTheFile) {
    // The event lasts all day on purpose. A timed one would not match at 14:31 anyway, so the
    // restart below would prove nothing about the stamp.
    load({oneTime("other", 1, 1, 2000), wholeDay(oneTime("dentist", 12, 5, 1998))});
    check(at(12, 5, 1998, 14, 30));
    check(at(12, 5, 1998, 14, 30));
    ASSERT_EQ(presenter.alerts.size(), 1u);
    const AlertInfo& info = presenter.alerts[0];
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.kind, AlertKind::Event);
    EXPECT_EQ(std::make_tuple(info.day, info.month, info.year), std::make_tuple(12, 5, 1998));
    EXPECT_EQ(CurrentIndex, 1);
    EXPECT_EQ(PurgePending, 0u);

    const auto records = readRecords("Quillo!.dat");
    EXPECT_EQ(std::make_tuple(records[1].lastDay, records[1].lastMonth, records[1].lastYear),
              std::make_tuple(12, 5, 1998));
    EXPECT_EQ(records[1].deleted, 0u);

    // After a restart the same day, the stamp keeps it quiet.
    DueCheckState restarted;
    // The table is read again so that the stamp comes from the file and not from memory, while the
    // new state knows of no checked minute.
    loadEvents(nullptr);
    runDueCheck(restarted, at(12, 5, 1998, 14, 31), presenter, nullptr);
    EXPECT_EQ(presenter.alerts.size(), 1u);
}

// The answer only sets the mark. The record stays in the file, and PurgePending asks for it to be
// taken out later.
TEST_F(RunDueCheckTest, DeletingInTheAlertMarksTheRecordAndAsksForAPurge) {
    load({oneTime("dentist", 12, 5, 1998, 14, 30)});
    presenter.deleteAnswer = 1;
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(readRecords("Quillo!.dat")[0].deleted, 1u);
    EXPECT_EQ(PurgePending, 1u);
}

TEST_F(RunDueCheckTest, AOneHourNoticeStampsNothing) {
    load({with(oneTime("dentist", 12, 5, 1998, 14, 30), warnHour)});
    check(at(12, 5, 1998, 13, 30));
    EXPECT_EQ(presenter.alerts.at(0).kind, AlertKind::HourAhead);
    // If the notice at 13:30 stamped the day, the event at 14:30 would count as shown already and
    // be lost.
    EXPECT_EQ(readRecords("Quillo!.dat")[0].lastDay, 0);
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(presenter.alerts.at(1).kind, AlertKind::Event);
}

// The one-hour notice of a program event is an ordinary alert. At the event's own time the program
// is started instead. The sound comes first both times.
TEST_F(RunDueCheckTest, AProgramEventStartsItsProgramAndItsNoticesShowTheAlert) {
    EventRecord program = with(oneTime("backup-now", 12, 5, 1998, 14, 30), warnHour);
    program.startProgram = 1;
    program.sound = 1;
    load({program});
    check(at(12, 5, 1998, 13, 30));
    presenter.deleteAnswer = 1;  // no alert is shown for the start, so no one can ask to delete
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"beep", "alert backup-now", "beep", "start backup-now"}));
    const EventRecord stored = readRecords("Quillo!.dat")[0];
    EXPECT_EQ(stored.deleted, 0u);
    EXPECT_EQ(stored.lastDay, 12);
    EXPECT_EQ(PurgePending, 0u);
}

// The record between the two is due half an hour later and must be passed over without ending the
// walk.
TEST_F(RunDueCheckTest, TwoEventsOfOneMinuteComeOneAfterTheOtherInTableOrder) {
    load({oneTime("first", 12, 5, 1998, 14, 30), oneTime("later", 12, 5, 1998, 15, 0),
          wholeDay(oneTime("second", 12, 5, 1998))});
    // The alert is open while this runs. Raising both at once would put two entries into the list
    // here.
    presenter.whileOpen = [&](const AlertInfo& info) {
        // The second alert is not raised before the first has been answered.
        if (info.text == "first") {
            EXPECT_EQ(presenter.alerts.size(), 1u);
        }
    };
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"alert first", "alert second"}));
}

// All three readings have the minute 30, and the last two also share the hour. A gate that
// compared less than the full date and time would take the later ones for a repeat and drop their
// events.
TEST_F(RunDueCheckTest, TheGateComparesTheWholeMinute) {
    load({oneTime("at 14:30", 12, 5, 1998, 14, 30), oneTime("at 15:30", 12, 5, 1998, 15, 30),
          oneTime("next day", 13, 5, 1998, 15, 30)});
    check(at(12, 5, 1998, 14, 30));
    check(at(12, 5, 1998, 15, 30));  // a clock put forward by exactly one hour
    check(at(13, 5, 1998, 15, 30));  // a suspend of exactly one day
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"alert at 14:30", "alert at 15:30", "alert next day"}));
}

TEST_F(RunDueCheckTest, AReloadWhileTheAlertIsOpenKeepsTheAnswerForTheSameRecord) {
    load({oneTime("dentist", 12, 5, 1998, 14, 30), oneTime("other", 1, 1, 2000)});
    presenter.deleteAnswer = 1;
    // Reloading replaces the contents of the table during the call, so the check cannot go on
    // using a reference to the record it had before the alert. It has to find the record again.
    presenter.whileOpen = [&](const AlertInfo&) {
        // A dialog edits another record and reloads the table meanwhile.
        auto records = readRecords("Quillo!.dat");
        setRecordText(records[1], "edited");
        writeRecords("Quillo!.dat", records);
        loadEvents(nullptr);
    };
    check(at(12, 5, 1998, 14, 30));
    // Both changes must be in the file: the text edited meanwhile, and the stamp and the mark from
    // the alert. Writing back the table from before the alert would undo the edit.
    const auto records = readRecords("Quillo!.dat");
    EXPECT_EQ(records[0].deleted, 1u);
    EXPECT_EQ(records[0].lastDay, 12);
    EXPECT_EQ(recordText(records[1]), "edited");
    EXPECT_EQ(PurgePending, 1u);
}

// After the reload, index 0 belongs to "other". An answer stored by index alone would delete the
// wrong event, so the dentist's answer has to be dropped. The walk still goes on and raises "new",
// which then gets its own answer.
TEST_F(RunDueCheckTest, ARecordGoneWhileItsAlertWasOpenIsSkipped) {
    load({oneTime("dentist", 12, 5, 1998, 14, 30), oneTime("other", 1, 1, 2000)});
    presenter.deleteAnswer = 1;
    presenter.whileOpen = [&](const AlertInfo& info) {
        // The hook runs again for "new". Without this return it would write the file anew and
        // reload it there too.
        if (info.text != "dentist") return;
        // The dentist is deleted from the list, and a new event due now arrives.
        writeRecords("Quillo!.dat", {oneTime("other", 1, 1, 2000), oneTime("new", 12, 5, 1998, 14, 30)});
        loadEvents(nullptr);
    };
    check(at(12, 5, 1998, 14, 30));
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"alert dentist", "alert new"}));
    const auto records = readRecords("Quillo!.dat");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].deleted, 0u);  // "other" took the dentist's index and keeps its state
    EXPECT_EQ(records[0].lastDay, 0);
    EXPECT_EQ(records[1].deleted, 1u);
}

// Another program writes the event file while the alert is open. What it
// wrote stays, and the alert's answer goes onto the same record.
TEST_F(RunDueCheckTest, AnotherWritersFileIsKeptAndGetsTheAnswer) {
    namespace fs = std::filesystem;
    // Each way leaves a different trace: a rename puts another file under the name, added records
    // change the size, and the last way changes nothing but the time.
    enum class Write { ByRename, InPlace, InPlaceSameSizeLater };
    struct Case {
        const char* shows;
        Write how;
        int extraRecords;
        int answer;
    };
    const Case cases[] = {
        {"replaced by rename, same size", Write::ByRename, 0, 0},
        {"replaced by rename, deleted in the alert", Write::ByRename, 0, 1},
        {"rewritten in place with two records more", Write::InPlace, 2, 1},
        {"rewritten in place, same size, only the time differs", Write::InPlaceSameSizeLater, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        load({oneTime("dentist", 12, 5, 1998, 14, 30), oneTime("other", 1, 1, 2000)});
        // The dentist is the same record as in the table, so the answer can be matched to it. The
        // second record differs, which shows whose version ended up in the file.
        std::vector<EventRecord> theirs = {oneTime("dentist", 12, 5, 1998, 14, 30), oneTime("theirs", 2, 2, 2002)};
        for (int n = 0; n < c.extraRecords; ++n) theirs.push_back(oneTime("added", 3, 3, 2003 + n));
        presenter.deleteAnswer = c.answer;
        presenter.whileOpen = [&](const AlertInfo&) {
            if (c.how == Write::ByRename) {
                writeRecords("theirs.new", theirs);
                fs::rename("theirs.new", "Quillo!.dat");
                return;
            }
            writeRecords("Quillo!.dat", theirs);
            // A write within the same clock tick may leave the time as it was.
            if (c.how == Write::InPlaceSameSizeLater)
                fs::last_write_time("Quillo!.dat", fs::last_write_time("Quillo!.dat") + std::chrono::hours(1));
        };
        // The rows all use the same minute. With the state of the row before, the check would skip
        // it and raise nothing.
        state = {};
        check(at(12, 5, 1998, 14, 30));

        // Their file with just the stamp and the answer added to the dentist. Comparing encoded
        // records covers each stored byte.
        std::vector<EventRecord> expected = theirs;
        expected[0].lastDay = 12;
        expected[0].lastMonth = 5;
        expected[0].lastYear = 1998;
        expected[0].deleted = static_cast<std::uint32_t>(c.answer);
        const auto stored = readRecords("Quillo!.dat");
        EXPECT_EQ(stored.size(), expected.size());
        for (std::size_t i = 0; i < std::min(stored.size(), expected.size()); ++i) EXPECT_EQ(encodeRecord(stored[i]), encodeRecord(expected[i])) << i;
        // Rows with the answer 0 and 1 alternate, so a request left over from the row before would
        // fail the next one with 0.
        EXPECT_EQ(PurgePending, static_cast<std::uint32_t>(c.answer));
    }
}

TEST_F(RunDueCheckTest, AnotherWritersFileWithoutTheRecordIsLeftAsTheyWroteIt) {
    load({oneTime("dentist", 12, 5, 1998, 14, 30)});
    presenter.deleteAnswer = 1;
    // Their dentist was moved from 14:30 to 14:45 and no longer counts as the same record. The
    // answer and the stamp then have no place to go, and the new time is not due yet either.
    const std::vector<EventRecord> theirs = {oneTime("dentist", 12, 5, 1998, 14, 45), oneTime("theirs", 2, 2, 2002),
                                             oneTime("more", 3, 3, 2003)};
    // The hook writes the file but does not reload the table. The three records found in the table
    // at the end were therefore read by the check itself.
    presenter.whileOpen = [&](const AlertInfo&) { writeRecords("Quillo!.dat", theirs); };
    check(at(12, 5, 1998, 14, 30));
    std::vector<std::uint8_t> expected;
    for (const EventRecord& r : theirs) {
        const RecordBytes b = encodeRecord(r);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(readBytes("Quillo!.dat"), expected);
    // The table is the file's again, so the next check works on what is there.
    EXPECT_EQ(EventTable.size(), 3u);
}

// A save that fails keeps the stamp in the table; the next save, after the
// check's own earlier one, must carry it rather than reload the file.
TEST_F(RunDueCheckTest, AStampThatCouldNotBeSavedIsNotLostByTheNextSave) {
    load({oneTime("first", 12, 5, 1998, 14, 30), wholeDay(oneTime("all day", 12, 5, 1998)),
          oneTime("next", 12, 5, 1998, 14, 31)});
    // While this object lives, no file can be opened, so a save fails. It is declared outside the
    // hook because it must outlast the alert: the save comes after the answer.
    std::unique_ptr<test::NoFreeFileDescriptors> full;
    presenter.whileOpen = [&](const AlertInfo& info) {
        // Ends the shortage at each alert, so that only the save following "all day" is affected.
        full.reset();
        if (info.text == "all day") full = std::make_unique<test::NoFreeFileDescriptors>();
    };
    check(at(12, 5, 1998, 14, 30));
    full.reset();
    EXPECT_EQ(messages.shown.size(), 1u);  // the failed save of "all day"
    // The save for "next" works again. It has to write the table with the stamp of "all day" still
    // in it; reading the file first would lose that stamp.
    check(at(12, 5, 1998, 14, 31));
    // Nothing is due any more. Had the stamp been lost, "all day" would match again in this minute
    // and appear in the log a second time.
    check(at(12, 5, 1998, 14, 32));
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"alert first", "alert all day", "alert next"}));
    EXPECT_EQ(readRecords("Quillo!.dat").at(1).lastDay, 12);
}

// The inner check at 23:59 raises "all day" and stamps it. When "first" is answered, the outer
// check goes on to the same record and must see the new stamp instead of relying on what was due
// when it began.
TEST_F(RunDueCheckTest, ACheckInsideAnOpenAlertDoesNotRaiseARecordTwice) {
    load({oneTime("first", 12, 5, 1998, 23, 58), wholeDay(oneTime("all day", 12, 5, 1998))});
    presenter.whileOpen = [&](const AlertInfo& info) {
        // Only "first" starts another check. The inner one raises "all day" alone, as "first" is
        // not due at 23:59, so the nesting ends there.
        if (info.text == "first") check(at(12, 5, 1998, 23, 59));  // the next minute's tick while "first" is open
    };
    check(at(12, 5, 1998, 23, 58));
    EXPECT_EQ(presenter.log, (std::vector<std::string>{"alert first", "alert all day"}));
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// A clock that ticks every 58 seconds drifts against the wall clock and is
// late now and then. Every minute must still be checked exactly once.
TEST_F(RunDueCheckTest, DriftingTicksCheckEveryMinuteExactlyOnce) {
    // Minutes since midnight: 600 is 10:00 and 780 is 13:00, which makes 180 minutes and as many
    // records.
    constexpr int First = 10 * 60;
    constexpr int Last = 13 * 60;  // three hours of ticks
    std::vector<EventRecord> everyMinute;
    char text[16];
    for (int minute = First; minute < Last; ++minute) {
        std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
        // The record is due on all seven weekdays, so the date used below does not matter. Its
        // text is its time, which lets the end of the test check the order.
        everyMinute.push_back(weekly(text, {0, 1, 2, 3, 4, 5, 6}, minute / 60, minute % 60));
    }
    load(everyMinute);

    // Seconds from midnight of one day, with ticks up to two seconds late.
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so the ticks fall alike in each run. The unsigned
    // product is meant to wrap around.
    auto lateBy = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % 3);  // 0..2 s late
    };
    // Steps are 58 to 60 seconds long, so no minute is left without a tick, but some get two.
    // Without delays the ticks from 10:00:07 fall on 10:01:05, 10:02:03, 10:03:01 and 10:03:59,
    // and minute 3 is met twice.
    for (int second = First * 60 + 7; second < Last * 60; second += 58 + lateBy()) {
        ClockReading now = at(12, 5, 1998, second / 3600, second / 60 % 60);
        now.second = second % 60;
        check(now);
    }
    // 180 alerts, and by the loop below in the order of their minutes: one more would be a repeat,
    // one fewer a minute left out.
    ASSERT_EQ(presenter.alerts.size(), static_cast<std::size_t>(Last - First));
    for (int i = 0; i < Last - First; ++i) {
        std::snprintf(text, sizeof text, "%02d:%02d", (First + i) / 60, (First + i) % 60);
        ASSERT_EQ(presenter.alerts[static_cast<std::size_t>(i)].text, text);
    }
}

}  // namespace
}  // namespace quillo
