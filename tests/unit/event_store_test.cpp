/*
 * Runs the event store's calls against real files in the fixture's working directory and compares
 * what they leave on disk, byte for byte or by the records' texts. A test writes an event file,
 * sets the globals the calls take their input from, such as CurrentIndex, CurrentEvent,
 * PurgePending or SharedText, makes the call, and then looks at the file, the globals and the
 * messages shown. The globals must be set before the call, and a message must be consumed before
 * the next one is expected. Deleting and sorting use Quillo!.tmp on the way, so several tests also
 * check what becomes of that file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/event_store.h"
#include "core/event_table.h"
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

class EventStoreTest : public test::WorkDirTest {
protected:
    // Takes the record by value, so the caller's copy keeps its own flag. Any 32-bit value can be
    // set, because the store treats only 1 as a deletion mark and the tests need the other values
    // as well.
    static EventRecord flagged(EventRecord r, std::uint32_t deleted) {
        r.deleted = deleted;
        return r;
    }
    static EventRecord marked(EventRecord r) { return flagged(r, 1); }
    // Demands exactly one message and then empties the list; without the clearing, a second call
    // in the same test would find two messages and fail. The ASSERT leaves only this helper, not
    // the calling test, so after a wrong count the list stays uncleared and later checks may fail
    // too.
    void expectOnlyMessage(const char* title, const char* text) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, title);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].button, MessageButton::Ok);
        messages.shown.clear();
    }
    // findEvent takes its pattern from SharedText, not from a parameter. The copy is unbounded, so
    // a pattern must fit the buffer together with its closing null.
    void setPattern(const char* text) { std::strcpy(SharedText, text); }
};

// The 3 stray bytes after the second record show that an incomplete remainder does not keep the
// last whole record from being read.
TEST_F(EventStoreTest, ReadEventReadsTheRecordAtCurrentIndex) {
    writeRecords("Quillo!.dat", {oneTime("a", 1, 1, 2000), oneTime("b", 2, 2, 2001)}, 3);
    CurrentIndex = 1;
    EXPECT_EQ(readEvent(nullptr), 1);
    EXPECT_EQ(recordText(CurrentEvent), "b");
    EXPECT_EQ(CurrentEvent.year, 2001);
}

TEST_F(EventStoreTest, ReadAndReplaceOutsideTheFileAreRefused) {
    writeRecords("Quillo!.dat", {oneTime("a", 1, 1, 2000), oneTime("b", 2, 2, 2001)});
    const auto before = readBytes("Quillo!.dat");
    struct Case {
        int language;
        int index;
        const char* title;
        const char* onRead;
        const char* onReplace;
    };
    // With two records the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside on
    // either side. Reading and replacing have separate columns because their English texts are not
    // the same.
    const Case cases[] = {
        {0, -1, "FEHLER", "Termin existiert nicht!", "Termin existiert nicht!"},
        {0, 2, "FEHLER", "Termin existiert nicht!", "Termin existiert nicht!"},
        {1, -1, "ERROR", "Event does not exist!", "Event does not extist!"},
        {1, 2, "ERROR", "Event does not exist!", "Event does not extist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AppSettings.language = static_cast<std::uint16_t>(c.language);
        CurrentIndex = c.index;
        // Set anew in each round: a refused read must leave CurrentEvent as it was, and this text
        // would be gone if it did not.
        CurrentEvent = oneTime("unchanged", 3, 3, 2003);
        EXPECT_EQ(readEvent(nullptr), 0);
        EXPECT_EQ(recordText(CurrentEvent), "unchanged");
        expectOnlyMessage(c.title, c.onRead);
        EXPECT_EQ(replaceEvent(nullptr), 0);
        expectOnlyMessage(c.title, c.onReplace);
    }
    // Compared once after all rounds, which is enough: a single write by any of the refused
    // replacements would still show here.
    EXPECT_EQ(readBytes("Quillo!.dat"), before);
}

// A missing file counts as success here, unlike an index outside an existing file: both calls
// return 1, show nothing, and replacing does not create the file.
TEST_F(EventStoreTest, WithoutAnEventFileReadAndReplaceSucceedAndDoNothing) {
    CurrentIndex = 0;
    CurrentEvent = oneTime("kept", 1, 1, 2000);
    EXPECT_EQ(readEvent(nullptr), 1);
    EXPECT_EQ(recordText(CurrentEvent), "kept");
    EXPECT_EQ(replaceEvent(nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    EXPECT_TRUE(messages.shown.empty());
}

// The record is weekly and whole-day at once, yet carries a date, the time 08:15 and an hour's
// warning, so it holds fields that contradict each other. Replacing stores it with these cleared.
// The file lies under PATH and there is none in the working directory, so the store must also find
// it there.
TEST_F(EventStoreTest, ReplaceWritesTheNormalFormAtCurrentIndex) {
    writeRecords("PATH/Quillo!.dat", {oneTime("a", 1, 1, 2000), oneTime("b", 2, 2, 2001)});
    EventRecord r = weekly("w", {1}, 8, 15);
    r.day = 5;
    r.month = 6;
    r.year = 2005;
    r.wholeDay = 1;
    r.warnHourBefore = 1;
    r.everyYear = 1;
    r.reserved1[3] = 0x55;
    CurrentEvent = r;
    CurrentIndex = 1;
    EXPECT_EQ(replaceEvent(nullptr), 1);
    const auto records = readRecords("PATH/Quillo!.dat");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(recordText(records[0]), "a");
    const EventRecord& w = records[1];
    EXPECT_EQ(std::make_tuple(w.day, w.month, w.year, w.hour, w.minute, w.warnHourBefore),
              std::make_tuple(0, 0, 0, 0, 0, 0u));
    // Normalizing clears only fields it knows about; a reserved byte must survive the trip to the
    // file unchanged.
    EXPECT_EQ(w.reserved1[3], 0x55);
    EXPECT_EQ(w.onMonday, 1u);
}

// The first append makes the file, exactly one record long with no header; the second must go
// behind it instead of starting the file over.
TEST_F(EventStoreTest, AppendCreatesTheFileInTheWorkingDirectory) {
    appendEvent(nullptr, oneTime("first", 1, 1, 2000));
    EXPECT_EQ(readBytes("Quillo!.dat").size(), RecordSize);
    appendEvent(nullptr, oneTime("second", 1, 1, 2000));
    EXPECT_EQ(fileTexts(), (Texts{"first", "second"}));
}

// The file holds one record and 100 stray bytes. The new record starts at offset RecordSize and
// covers the remainder, which gives two whole records. Starting at the old end of the file instead
// would shift the new record off the boundary and make the file 100 bytes longer.
TEST_F(EventStoreTest, AppendGoesWhereTheFileIsAndStartsOnARecordBoundary) {
    writeRecords("PATH/Quillo!.dat", {oneTime("a", 1, 1, 2000)}, 100);
    appendEvent(nullptr, oneTime("b", 1, 1, 2000));
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    EXPECT_EQ(readBytes("PATH/Quillo!.dat").size(), 2 * RecordSize);
    EXPECT_EQ(fileTexts("PATH/Quillo!.dat"), (Texts{"a", "b"}));
}

// The file holds exactly MaxRecords records, the most allowed, so the next append is the first
// that must be refused. The size shows that nothing was written.
TEST_F(EventStoreTest, AppendToAFullFileIsRefusedWithAMessage) {
    writeRecords("Quillo!.dat", std::vector<EventRecord>(MaxRecords, oneTime("x", 1, 1, 2000)));
    const auto size = readBytes("Quillo!.dat").size();
    appendEvent(nullptr, oneTime("one too many", 1, 1, 2000));
    EXPECT_EQ(readBytes("Quillo!.dat").size(), size);
    expectOnlyMessage("FEHLER", "QUILLO!.DAT ist voll: mehr als 32767 Termine gehen nicht!");
    AppSettings.language = 1;
    appendEvent(nullptr, oneTime("one too many", 1, 1, 2000));
    expectOnlyMessage("ERROR", "QUILLO!.DAT is full: it can't hold more than 32767 events!");
}

TEST_F(EventStoreTest, AFailedAppendLeavesTheFileAsItWas) {
    struct Case {
        const char* shows;
        std::size_t extraBytes;  // a trailing remainder, which the new record covers
        unsigned long limit;
    };
    // The record would start at 24 * RecordSize, and the limit decides how much of it gets
    // through. In the first case 64 bytes are written and must be cut off again. In the last case
    // 130 bytes get through: 100 overwrite the remainder and 30 go past the old end, so the file
    // must be shortened and the old 100 bytes restored.
    const Case cases[] = {
        {"part of the record fits", 0, 24 * RecordSize + 64},
        {"none of it fits", 0, 24 * RecordSize},
        {"the remainder it covered is put back", 100, 24 * RecordSize + 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        writeRecords("Quillo!.dat", std::vector<EventRecord>(24, oneTime("x", 1, 1, 2000)), c.extraBytes);
        const auto before = readBytes("Quillo!.dat");
        {
            // The inner block ends the limit before the file is compared and before the next round
            // writes its own, larger file.
            test::FileSizeLimit full(c.limit);
            appendEvent(nullptr, oneTime("no room", 1, 1, 2000));
        }
        EXPECT_EQ(readBytes("Quillo!.dat"), before);
        expectOnlyMessage("FEHLER", "Kann nicht in QUILLO!.DAT schreiben!");
    }
}

// Index 2 is \"c\" and \"b\" carries the mark, so one call removes both and leaves \"a\" and \"d\"
// in their old order. The temporary file must be gone afterwards, since a leftover one would block
// the next rewrite.
TEST_F(EventStoreTest, DeleteDropsTheCurrentAndTheMarkedRecords) {
    writeRecords("Quillo!.dat", {oneTime("a", 1, 1, 2000), marked(oneTime("b", 1, 1, 2000)),
                                 oneTime("c", 1, 1, 2000), oneTime("d", 1, 1, 2000)});
    CurrentIndex = 2;
    deleteEvent(nullptr);
    EXPECT_EQ(fileTexts(), (Texts{"a", "d"}));
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventStoreTest, DeleteDropsOnlyRecordsMarkedWithOneAndKeepsTheOthersByteForByte) {
    // A damaged or foreign file: random bytes, whose delete flags are
    // anything but 1, and one record marked among them.
    using Bytes = std::vector<std::uint8_t>;
    Bytes file(20 * RecordSize);
    test::Rng rng(20);
    for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(rng.below(256));
    const RecordBytes m = encodeRecord(marked(oneTime("gone", 1, 1, 2000)));
    // Overwrites record 9 with a properly encoded one whose flag is 1; the other 19 stay random.
    std::copy(m.begin(), m.end(), file.begin() + 9 * RecordSize);
    writeBytes("Quillo!.dat", file);
    Bytes left;
    // Builds the expected file: record 3 goes because it is the current one, record 9 because it
    // is marked, and the other 18 follow in order without a byte changed.
    for (int i = 0; i < 20; ++i)
        if (i != 3 && i != 9) left.insert(left.end(), file.begin() + i * RecordSize, file.begin() + (i + 1) * RecordSize);
    CurrentIndex = 3;
    deleteEvent(nullptr);
    // Compared inside EXPECT_TRUE so that a failure prints only the size and not two dumps of
    // random bytes.
    EXPECT_TRUE(readBytes("Quillo!.dat") == left) << readBytes("Quillo!.dat").size() << " bytes left";
    EXPECT_TRUE(messages.shown.empty());
}

// With PurgePending set, the call removes marked records only: \"a\" stays although CurrentIndex
// points at it. The call also resets the flag and sets CurrentIndex to -1, since an index from
// before the purge may no longer fit the file.
TEST_F(EventStoreTest, DeleteWithAPendingPurgeKeepsTheCurrentRecord) {
    writeRecords("PATH/Quillo!.dat", {oneTime("a", 1, 1, 2000), marked(oneTime("b", 1, 1, 2000))});
    CurrentIndex = 0;
    PurgePending = 1;
    deleteEvent(nullptr);
    EXPECT_EQ(fileTexts("PATH/Quillo!.dat"), Texts{"a"});
    EXPECT_EQ(PurgePending, 0u);
    EXPECT_EQ(CurrentIndex, -1);
}

// A temporary file that already exists is neither overwritten nor removed, and the event file
// stays untouched. The wording for deleting differs from that for the two sorts, so each call's
// message is checked by itself.
TEST_F(EventStoreTest, ALeftoverTempFileBlocksEveryRewrite) {
    writeRecords("Quillo!.dat", {oneTime("b", 1, 1, 2000), oneTime("a", 1, 1, 2000)});
    writeBytes("Quillo!.tmp", {1, 2, 3});
    const auto before = readBytes("Quillo!.dat");
    CurrentIndex = 0;
    deleteEvent(nullptr);
    expectOnlyMessage("FEHLER", "Kann nicht in QUILLO!.TMP schreiben!");
    AppSettings.language = 1;
    deleteEvent(nullptr);
    expectOnlyMessage("ERROR", "Cant's write QUILLO!.TMP !");
    sortEventsByText(nullptr);
    expectOnlyMessage("ERROR", "Can't write QUILLO!.TMP !");
    sortEventsByDate(nullptr);
    expectOnlyMessage("ERROR", "Can't write QUILLO!.TMP !");
    EXPECT_EQ(readBytes("Quillo!.dat"), before);
    EXPECT_EQ(readBytes("Quillo!.tmp"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// The message is German although the language is set to 1. Unlike the case with an event file
// present, the leftover temporary file does not block the call but is removed.
TEST_F(EventStoreTest, WithoutAnEventFileDeleteReportsInGermanAndClearsTheTempFile) {
    AppSettings.language = 1;
    writeBytes("Quillo!.tmp", {1});
    deleteEvent(nullptr);
    expectOnlyMessage("FEHLER", "Kann Datei nicht kopieren!");
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
}

TEST_F(EventStoreTest, WithoutAnEventFileTheSortsOnlyClearTheTempFile) {
    // Records left in the table from earlier must not be written out as a new event file when
    // there is none to sort.
    EventTable.assign(2, oneTime("stale", 1, 1, 2000));
    writeBytes("Quillo!.tmp", {1});
    sortEventsByDate(nullptr);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    EXPECT_TRUE(messages.shown.empty());
}

// The file holds two records more than MaxRecords. Deleting index 5 must copy those beyond the
// limit too, so MaxRecords + 1 records remain and \"last\" is still at the end.
TEST_F(EventStoreTest, DeleteNeverLosesRecordsBeyondTheLimit) {
    std::vector<EventRecord> records(MaxRecords + 2, oneTime("x", 1, 1, 2000));
    records[5] = oneTime("gone", 1, 1, 2000);
    records[MaxRecords + 1] = oneTime("last", 1, 1, 2000);
    writeRecords("Quillo!.dat", records);
    CurrentIndex = 5;
    deleteEvent(nullptr);
    const auto after = fileTexts();
    ASSERT_EQ(after.size(), records.size() - 1);
    EXPECT_EQ(after.back(), "last");
    EXPECT_EQ(std::count(after.begin(), after.end(), "gone"), 0);
}

TEST_F(EventStoreTest, FindTakesTheFirstUnmarkedRecordContainingThePattern) {
    writeRecords("Quillo!.dat", {marked(oneTime("Arzt", 1, 1, 2000)), oneTime("zum arzt", 1, 1, 2000),
                                 oneTime("Arzt Dr. B", 1, 1, 2000), oneTime("Arzt", 1, 1, 2000),
                                 // only 1 marks a record: another value in the flag leaves it live
                                 flagged(marked(oneTime("Zahnarzt", 1, 1, 2000)), 2),
                                 flagged(oneTime("Hausarzt", 1, 1, 2000), 0xFFFFFFFF)});
    struct Case {
        const char* pattern;
        int expected;
    };
    // The search respects case: \"Arzt\" skips the marked record 0 and the lower-case text of
    // record 1 and stops at 2, though 3 matches as well. \"ARZT\" matches nothing, so CurrentIndex
    // keeps the 42 set before the call.
    const Case cases[] = {{"Arzt", 2}, {"arzt", 1}, {"ARZT", 42}, {"", 1}, {"Dr.", 2}, {"Zahnarzt", 4}, {"Hausarzt", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        setPattern(c.pattern);
        CurrentIndex = 42;
        findEvent(nullptr);
        EXPECT_EQ(CurrentIndex, c.expected);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventStoreTest, TextSortOrdersByByteValueAndPurgesMarkedRecords) {
    writeRecords("Quillo!.dat", {oneTime("b", 1, 1, 2000), oneTime("a", 1, 1, 2000), marked(oneTime("c", 1, 1, 2000))});
    sortEventsByText(nullptr);
    EXPECT_EQ(fileTexts(), (Texts{"a", "b"}));
    ASSERT_EQ(EventTable.size(), 3u);
    // The sort uses the deletion flag in the table to tell which records are done, so afterwards
    // all three entries carry it, while the file holds only \"a\" and \"b\" as live records.
    for (const EventRecord& r : EventTable) EXPECT_EQ(r.deleted, 1u);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
}

TEST_F(EventStoreTest, TextSortIsStableAndPutsCapitalsAndPlainLettersFirst) {
    EventRecord first = oneTime("same", 1, 1, 2001);
    EventRecord second = oneTime("same", 1, 1, 2002);
    writeRecords("Quillo!.dat", {oneTime("\x84pfel", 1, 1, 2000), first, oneTime("Zebra", 1, 1, 2000),
                                 second, oneTime("zebra", 1, 1, 2000), oneTime("\xFE\xFE\xFE\xFE", 1, 1, 2000)});
    sortEventsByText(nullptr);
    const auto records = readRecords("Quillo!.dat");
    // Bytes compare as unsigned values: 'Z' is 0x5A, 's' 0x73, 'z' 0x7A, and 0x84 comes after them
    // all. Compared as signed characters, 0x84 would come first. The two equal texts keep their
    // order in the file, which their years 2001 and 2002 reveal.
    EXPECT_EQ(fileTexts(), (Texts{"Zebra", "same", "same", "zebra", "\x84pfel", "\xFE\xFE\xFE\xFE"}));
    EXPECT_EQ(records[1].year, 2001);
    EXPECT_EQ(records[2].year, 2002);
}

TEST_F(EventStoreTest, ASortThatCanNeverPlaceARecordIsAbandoned) {
    struct Case {
        const char* shows;
        EventRecord unplaceable;
        void (*sort)(Owner);
    };
    // These records lie beyond the highest key a sort can place. Four bytes of 0xFE alone can
    // still be placed, as the test above shows, but one more character puts the text out of reach.
    const Case cases[] = {
        {"text starting with 0xFF", oneTime("\xFFlast", 1, 1, 2000), sortEventsByText},
        {"text above four 0xFE", oneTime("\xFE\xFE\xFE\xFE!", 1, 1, 2000), sortEventsByText},
        {"a year after 5000", oneTime("far", 2, 1, 5001), sortEventsByDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        writeRecords("Quillo!.dat", {oneTime("b", 1, 1, 2000), c.unplaceable, oneTime("a", 1, 1, 1999)});
        const auto before = readBytes("Quillo!.dat");
        // Reset in each round, because the round before ends with the language set to English.
        AppSettings.language = 0;
        c.sort(nullptr);
        expectOnlyMessage("FEHLER", "Todsortiert: Abbruch");
        AppSettings.language = 1;
        c.sort(nullptr);
        expectOnlyMessage("ERROR", "Endless loop: cancel");
        EXPECT_EQ(readBytes("Quillo!.dat"), before);
        EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
        // Giving up leaves the whole table marked as well, so after a cancelled sort it does not
        // show which records are live.
        for (const EventRecord& r : EventTable) EXPECT_EQ(r.deleted, 1u);
    }
}

TEST_F(EventStoreTest, OnlyADeletedFlagOfOneCountsAsDoneInBothSorts) {
    // A damaged or foreign file may hold other values in the flag; such a
    // record is sorted and written as it stands, like a live one.
    struct Case {
        const char* shows;
        void (*sort)(Owner);
    };
    const Case cases[] = {{"by text", sortEventsByText}, {"by date", sortEventsByDate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The dates run in the same order as the letters, so both sorts must give a, b, c. The
        // flag 0x100 has a lowest byte of 0 and 2 is merely not zero, so the whole 32-bit value
        // has to be compared with 1.
        writeRecords("Quillo!.dat", {flagged(oneTime("c", 3, 1, 2000), 2), marked(oneTime("gone", 1, 1, 2000)),
                                     oneTime("b", 2, 1, 2000), flagged(oneTime("a", 1, 1, 2000), 0x100)});
        c.sort(nullptr);
        const auto records = readRecords("Quillo!.dat");
        EXPECT_EQ(fileTexts(), (Texts{"a", "b", "c"}));
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].deleted, 0x100u);
        EXPECT_EQ(records[2].deleted, 2u);
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(EventStoreTest, DateSortWritesWeeklyMonthlyYearlyThenDated) {
    writeRecords("Quillo!.dat", {oneTime("05.03.2000 10:00", 5, 3, 2000, 10, 0), weekly("weekly Monday", {1}),
                                 monthly("monthly 3", 3), yearly("yearly 01.02", 1, 2),
                                 wholeDay(oneTime("05.03.2000 whole day", 5, 3, 2000)), monthly("monthly 1", 1)});
    sortEventsByDate(nullptr);
    // The kind of event decides first, then the day within the monthly ones, so 1 comes before 3.
    // On the same date the whole-day event precedes the one at 10:00.
    EXPECT_EQ(fileTexts(), (Texts{"weekly Monday", "monthly 1", "monthly 3", "yearly 01.02", "05.03.2000 whole day",
                                  "05.03.2000 10:00"}));
}

TEST_F(EventStoreTest, DateSortKeysAndTies) {
    // Both monthly and yearly, on day 2 of January. It must sort as a monthly event, ahead of
    // those on day 9; as a yearly one it would come after them.
    EventRecord yearlyAndMonthly = monthly("monthly and yearly", 2);
    yearlyAndMonthly.everyYear = 1;
    yearlyAndMonthly.month = 1;
    writeRecords("Quillo!.dat", {
        yearly("y 15.03 at 23:00", 15, 3, 23, 0), yearly("y 02.12", 2, 12), yearly("y 15.03 at 01:00", 15, 3, 1, 0),
        monthly("m 9 at 23:59", 9, 23, 59), monthly("m 9 at 00:01", 9, 0, 1),
        oneTime("t 2001 09:30", 1, 1, 2001, 9, 30), oneTime("t 2001 09:05", 1, 1, 2001, 9, 5),
        oneTime("t 1999", 31, 12, 1999, 23, 59), weekly("w Fri", {5}), weekly("w Sun", {0}),
        monthly("m 50 falls through", 50), yearlyAndMonthly,
    });
    sortEventsByDate(nullptr);
    // Weekdays do not order weekly events, nor does the time order monthly and yearly ones: such
    // ties keep their order in the file, so 23:59 stays ahead of 00:01. Yearly events go by month
    // before day, which puts 15.03 ahead of 02.12. Day 50 fits no monthly place, and that record
    // lands in front of the dated ones, where the time does count: 09:05 precedes 09:30.
    EXPECT_EQ(fileTexts(), (Texts{"w Fri", "w Sun", "monthly and yearly", "m 9 at 23:59", "m 9 at 00:01",
                                  "y 15.03 at 23:00", "y 15.03 at 01:00", "y 02.12", "m 50 falls through",
                                  "t 1999", "t 2001 09:05", "t 2001 09:30"}));
}

TEST_F(EventStoreTest, SortsKeepTheRecordsBeyondTheLimitBehindTheSortedOnes) {
    std::vector<EventRecord> records(MaxRecords, oneTime("b", 1, 1, 2000));
    records[100] = oneTime("a", 1, 1, 2000);
    // By its text this record would come first, as '0' is less than 'a'. It lies beyond
    // MaxRecords, though, so it is not sorted but carried over behind the sorted ones, while the
    // marked record after it is dropped. That leaves MaxRecords + 1 records.
    records.push_back(oneTime("0 beyond", 1, 1, 2000));
    records.push_back(marked(oneTime("marked beyond", 1, 1, 2000)));
    writeRecords("Quillo!.dat", records);
    sortEventsByText(nullptr);
    const auto texts = fileTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(MaxRecords) + 1);
    EXPECT_EQ(texts.front(), "a");
    EXPECT_EQ(texts.back(), "0 beyond");
}

}  // namespace
}  // namespace quillo
