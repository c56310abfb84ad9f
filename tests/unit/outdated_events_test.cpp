/*
 * Tests the search for one-time events whose minute has passed, from the single test of a record
 * up to the whole scan of the event file. The scan tests write a "Quillo!.dat", let
 * scanOutdatedEvents put its questions to a FakeAsker with prepared answers, and then compare the
 * questions, the records left and the messages shown. Asker and scan share two globals: SharedText
 * holds the line for the dialog, and DeleteAllOutdated carries the wish to delete the rest without
 * asking.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/event_table.h"
#include "core/outdated_events.h"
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

ClockReading at(int day, int month, int year, int hour, int minute) { return clockReadingAt(day, month, year, hour, minute); }

// Works on a copy, so the record passed in can be used unmarked elsewhere in the same table.
EventRecord flagged(EventRecord r, std::uint32_t deleted) {
    r.deleted = deleted;
    return r;
}
EventRecord marked(EventRecord r) { return flagged(r, 1); }

TEST(IsOutdated, OnlyLiveOneTimeEventsBeforeTheMinute) {
    const ClockReading now = at(12, 5, 1998, 10, 30);
    struct Case {
        const char* shows;
        EventRecord record;
        ClockReading now;
        bool outdated;
    };
    // Date and time have to be compared from the year down to the minute. 1.12.1997 23:59 is past
    // on 12.5.1998 10:30 although its month, hour and minute are all greater; 13.5.1998 9:00 is
    // not, although its hour is smaller.
    const Case cases[] = {
        {"yesterday", oneTime("a", 11, 5, 1998, 14, 30), now, true},
        {"a minute ago", oneTime("a", 12, 5, 1998, 10, 29), now, true},
        {"not the current minute", oneTime("a", 12, 5, 1998, 10, 30), now, false},
        {"not later today", oneTime("a", 12, 5, 1998, 18, 0), now, false},
        {"a later month of an earlier year", oneTime("a", 1, 12, 1997, 23, 59), now, true},
        {"not an earlier month of a later year", oneTime("a", 1, 1, 1999, 0, 0), now, false},
        {"not an earlier hour of a later day", oneTime("a", 13, 5, 1998, 9, 0), now, false},
        // A whole-day event stands at 00:00: past as soon as that minute is.
        {"not a whole-day event of today at 00:00", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 0, 0), false},
        {"a whole-day event of today at 00:01", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 0, 1), true},
        {"a whole-day event of today at 00:59", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 0, 59), true},
        {"a whole-day event of today at 01:00", wholeDay(oneTime("w", 12, 5, 1998)), at(12, 5, 1998, 1, 0), true},
        {"never a yearly event", yearly("y", 1, 1, 0, 0), now, false},
        {"never a monthly event", monthly("m", 1), now, false},
        {"never a weekly event", weekly("w", {6}), now, false},
        {"never a marked record", marked(oneTime("a", 1, 1, 1990)), now, false},
        // Only 1 marks a record; a damaged or foreign file's other values do not.
        {"a record whose delete flag holds 2", flagged(oneTime("a", 1, 1, 1990), 2), now, true},
        {"a record whose delete flag holds 0xFFFFFFFF", flagged(oneTime("a", 1, 1, 1990), 0xFFFFFFFF), now, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(isOutdated(c.record, c.now), c.outdated);
    }
}

TEST(OutdatedLine, DateTimeWithADotAndTheTextInUtf8) {
    struct Case {
        const char* shows;
        EventRecord record;
        const char* line;
    };
    // In code page 850 the bytes 0x84, 0x81 and 0xE1 are ä, ü and ß, each of which takes two bytes
    // in UTF-8. The expected lines rely on this source being saved as UTF-8.
    const Case cases[] = {
        {"zero-padded fields, the time written with a dot", oneTime("dentist", 5, 3, 1998, 9, 5),
         "05.03.1998 09.05 dentist"},
        {"code page 850 text as UTF-8", oneTime("Zahn\x84rztin Gr\x81\xE1", 11, 5, 1998, 14, 30),
         "11.05.1998 14.30 Zahnärztin Grüß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(outdatedLine(c.record), c.line);
    }
}

constexpr int Delete = DeleteOutdated;
constexpr int Keep = KeepOutdated;
constexpr int DeleteAll = 803;  // stands for the dialog's delete-all button

// Answers in turn as the dialog would and records every question.
class FakeAsker : public OutdatedEventAsker {
public:
    explicit FakeAsker(std::vector<int> answers = {}) : answers_(std::move(answers)) {}
    int askAboutOutdatedEvent(const std::string& line) override {
        asked.push_back(line);
        // Copies the shared buffer at the moment of the question, because the next question may
        // overwrite it.
        sharedTexts.emplace_back(SharedText);
        // The line has just been added, so the first question finds a size of 1 and takes
        // answers_[0]. Once the answers run out, every further question is answered with Keep,
        // which changes nothing in the file.
        const int answer = asked.size() <= answers_.size() ? answers_[asked.size() - 1] : Keep;
        if (answer != DeleteAll) return answer;
        // The scan is never handed the button's own number: delete-all is reported through the
        // global, while the return value deletes the event being asked about.
        DeleteAllOutdated = 1;
        return Delete;
    }
    Texts asked;
    // What SharedText held at each question, index for index with asked.
    std::vector<std::string> sharedTexts;

private:
    std::vector<int> answers_;
};

class OutdatedScanTest : public test::WorkDirTest {
protected:
    // Tells whether a file was replaced: a new file renamed over the old one has another inode
    // even if its bytes are the same. Gives 0 if the file cannot be examined.
    static ino_t inodeOf(const char* path) {
        struct stat st {};
        return ::stat(path, &st) == 0 ? st.st_ino : 0;
    }
    void expectOnlyMessage(const char* title, const char* text) {
        // In a helper this leaves only the helper, not the calling test; the messages then stay in
        // place and are not cleared.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, title);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].button, MessageButton::Ok);
        // Emptied so that a test can call this once per round and still demand exactly one
        // message.
        messages.shown.clear();
    }
    // The moment every scan in this fixture runs at: an event of 12.5.1998 is outdated up to 09:59
    // and stays from 10:00 on.
    const ClockReading now = at(12, 5, 1998, 10, 0);
};

TEST_F(OutdatedScanTest, AsksAboutEachOutdatedEventAndRewritesTheFile) {
    const EventRecord dentist = oneTime("dentist", 11, 5, 1998, 14, 30);
    const EventRecord later = oneTime("later", 12, 5, 1998, 18, 0);
    const EventRecord old1 = oneTime("old1", 1, 1, 1997, 8, 0);
    const EventRecord old2 = oneTime("old2", 2, 2, 1997, 9, 15);
    struct Case {
        const char* shows;
        std::vector<EventRecord> file;
        std::vector<int> answers;
        Texts asked;
        Texts left;
    };
    // In the delete-all case old1 is kept, later is not outdated and so not asked about, dentist
    // gets the delete-all answer, and old2 then goes without a question. An earlier Keep is not
    // undone by it. Marked records are dropped whatever their date, even one from 2030.
    const Case cases[] = {
        {"Delete removes yesterday's event", {dentist, later}, {Delete}, {"11.05.1998 14.30 dentist"}, {"later"}},
        {"Keep leaves it", {dentist, later}, {Keep}, {"11.05.1998 14.30 dentist"}, {"dentist", "later"}},
        {"each outdated event is asked about in file order", {old1, later, old2}, {Keep, Delete},
         {"01.01.1997 08.00 old1", "02.02.1997 09.15 old2"}, {"old1", "later"}},
        {"delete-all removes the one shown and every later one without asking", {old1, later, dentist, old2},
         {Keep, DeleteAll}, {"01.01.1997 08.00 old1", "11.05.1998 14.30 dentist"}, {"old1", "later"}},
        {"recurring events are never asked about",
         {yearly("y", 1, 1), monthly("m", 1), weekly("w", {1}), later}, {}, {}, {"y", "m", "w", "later"}},
        {"marked records go without a question", {marked(old1), later, marked(oneTime("future", 1, 1, 2030))}, {}, {},
         {"later"}},
        {"a whole-day event of today is asked about", {wholeDay(oneTime("holiday", 12, 5, 1998))}, {Keep},
         {"12.05.1998 00.00 holiday"}, {"holiday"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        writeRecords("Quillo!.dat", c.file);
        DeleteAllOutdated = 1;  // left over from an earlier scan: each scan starts asking again
        FakeAsker asker(c.answers);
        scanOutdatedEvents(nullptr, now, asker);
        EXPECT_EQ(asker.asked, c.asked);
        EXPECT_EQ(fileTexts(), c.left);
        EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(OutdatedScanTest, TheDialogLineStandsInSharedTextInCodePage850) {
    writeRecords("Quillo!.dat", {oneTime("Zahn\x84rztin", 11, 5, 1998, 14, 30)});
    FakeAsker asker({Keep});
    // The same question goes out in two encodings: the asker's argument is UTF-8, while SharedText
    // keeps the file's code page 850 bytes.
    scanOutdatedEvents(nullptr, now, asker);
    EXPECT_EQ(asker.asked, Texts{"11.05.1998 14.30 Zahnärztin"});
    EXPECT_EQ(asker.sharedTexts, Texts{"11.05.1998 14.30 Zahn\x84rztin"});
}

TEST_F(OutdatedScanTest, WithNothingToDropTheFileIsLeftUntouched) {
    struct Case {
        const char* shows;
        std::vector<int> answers;
        Texts asked;
        bool leftoverTempFile;  // a "Quillo!.tmp" from earlier, which only a rewrite needs
    };
    const Case cases[] = {
        {"no outdated and no marked record", {}, {}, false},
        {"nothing to do does not need Quillo!.tmp", {}, {}, true},
        {"every outdated event kept", {Keep}, {"11.05.1998 14.30 kept"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // None of these may lead to a rewrite: one lies in the future, one recurs, and c stands at
        // exactly 10:00, the current minute, which is not yet past.
        std::vector<EventRecord> file = {oneTime("b", 13, 5, 1998), yearly("a", 1, 1), oneTime("c", 12, 5, 1998, 10, 0)};
        if (!c.asked.empty()) file.push_back(oneTime("kept", 11, 5, 1998, 14, 30));
        writeRecords("Quillo!.dat", file);
        if (c.leftoverTempFile) writeBytes("Quillo!.tmp", {1, 2, 3});
        messages.shown.clear();
        // Moved back a year so that any write shows in the time stamp, however coarse the file
        // system's clock is and however fast the test runs.
        const auto longAgo = std::filesystem::last_write_time("Quillo!.dat") - std::chrono::hours(24 * 365);
        std::filesystem::last_write_time("Quillo!.dat", longAgo);
        const auto before = readBytes("Quillo!.dat");
        const ino_t inodeBefore = inodeOf("Quillo!.dat");
        FakeAsker asker(c.answers);
        scanOutdatedEvents(nullptr, now, asker);
        EXPECT_EQ(asker.asked, c.asked);
        EXPECT_EQ(readBytes("Quillo!.dat"), before);
        // Content, inode and time stamp each catch something different: changed bytes, a
        // replacement by an identical copy, and a write of the same bytes in place.
        EXPECT_EQ(inodeOf("Quillo!.dat"), inodeBefore);
        EXPECT_EQ(std::filesystem::last_write_time("Quillo!.dat"), longAgo) << "the file was written";
        EXPECT_EQ(std::filesystem::exists("Quillo!.tmp"), c.leftoverTempFile);
        EXPECT_TRUE(messages.shown.empty());
        // The leftover must not reach the next case, which may expect that none exists.
        std::filesystem::remove("Quillo!.tmp");
    }
}

TEST_F(OutdatedScanTest, OnlyADeleteFlagOfOneDropsARecordAndTheOthersStayByteForByte) {
    using Bytes = std::vector<std::uint8_t>;
    // Encodes records back to back without a header, just as they stand in the event file, so
    // files can be compared byte for byte.
    auto recordsOf = [](const std::vector<EventRecord>& records) {
        Bytes bytes;
        for (const EventRecord& r : records) {
            const RecordBytes b = encodeRecord(r);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        return bytes;
    };
    // Records that make no sense must survive unchanged: the scan may drop a record, but must not
    // tidy up or re-encode the ones it keeps.
    Bytes randomBytes(1000 * RecordSize);
    test::Rng rng(1000);
    for (std::uint8_t& b : randomBytes) b = static_cast<std::uint8_t>(rng.below(256));
    const Bytes allFF(50 * RecordSize, 0xFF);
    const EventRecord gone = marked(oneTime("gone", 1, 1, 2030));
    struct Case {
        const char* shows;
        Bytes file;
        std::vector<int> answers;
        Bytes left;
    };
    const Case cases[] = {
        {"1000 records of random bytes", randomBytes, {}, randomBytes},
        {"50 records of 0xFF", allFF, {}, allFF},
        {"a marked record among records of 0xFF", [&] {
             // Offset 7 * RecordSize is a record boundary, so the marked record stands between
             // whole records and dropping it must give back exactly the 50 others.
             Bytes b = allFF;
             const Bytes m = recordsOf({gone});
             b.insert(b.begin() + 7 * RecordSize, m.begin(), m.end());
             return b;
         }(), {}, allFF},
        {"an outdated event with the flag 2 is asked about and kept",
         recordsOf({flagged(oneTime("old", 1, 1, 1997), 2), gone}), {Keep},
         recordsOf({flagged(oneTime("old", 1, 1, 1997), 2)})},
        {"an outdated event with the flag 2 is asked about and deleted",
         recordsOf({flagged(oneTime("old", 1, 1, 1997), 2), oneTime("b", 1, 1, 2030)}), {Delete},
         recordsOf({oneTime("b", 1, 1, 2030)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        writeBytes("Quillo!.dat", c.file);
        FakeAsker asker(c.answers);
        scanOutdatedEvents(nullptr, now, asker);
        // Cases without answers thereby also demand that nothing was asked, which the asker's
        // default of Keep would otherwise hide.
        EXPECT_EQ(asker.asked.size(), c.answers.size());
        // Compared with == inside EXPECT_TRUE so that a failure reports the size instead of
        // dumping thousands of bytes.
        EXPECT_TRUE(readBytes("Quillo!.dat") == c.left) << readBytes("Quillo!.dat").size() << " bytes left";
        EXPECT_TRUE(messages.shown.empty());
    }
}

// The event file exists only in the PATH folder. The rewrite has to happen there; a new file in
// the working folder would leave the old event in place and split the data in two.
TEST_F(OutdatedScanTest, WorksOnTheFileWhereTheLookupFindsIt) {
    writeRecords("PATH/Quillo!.dat", {oneTime("old", 1, 1, 1997), oneTime("new", 1, 1, 1999)});
    FakeAsker asker({Delete});
    scanOutdatedEvents(nullptr, now, asker);
    EXPECT_EQ(fileTexts("PATH/Quillo!.dat"), Texts{"new"});
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
}

TEST_F(OutdatedScanTest, RecordsBeyondTheTableLimitAreScannedAndKept) {
    // Two records more than the table holds. The filler events of 2000 are not outdated in 1998,
    // so the only question concerns the very last record, and deleting it must leave MaxRecords +
    // 1, with "beyond" now at the end.
    std::vector<EventRecord> records(MaxRecords + 2, oneTime("x", 1, 1, 2000));
    records[MaxRecords] = oneTime("beyond", 2, 2, 2002);
    records[MaxRecords + 1] = oneTime("old beyond", 1, 1, 1997);
    writeRecords("Quillo!.dat", records);
    FakeAsker asker({Delete});
    scanOutdatedEvents(nullptr, now, asker);
    EXPECT_EQ(asker.asked, Texts{"01.01.1997 00.00 old beyond"});
    const auto left = readRecords("Quillo!.dat");
    // Must hold before back() is called, which needs a list that is not empty.
    ASSERT_EQ(left.size(), static_cast<std::size_t>(MaxRecords) + 1);
    EXPECT_EQ(recordText(left.back()), "beyond");
}

TEST_F(OutdatedScanTest, ALeftoverTempFileStopsTheScanBeforeAnyQuestion) {
    struct Case {
        int language;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {0, "FEHLER", "Kann nicht in QUILLO!.TMP schreiben!"},
        {1, "ERROR", "Can't write QUILLO!.TMP !"},
    };
    // Holds one outdated and one marked record, so a rewrite would be due and the temp file is
    // needed. Written once for both languages, since a stopped scan has to leave both files as
    // they were.
    writeRecords("Quillo!.dat", {oneTime("old", 1, 1, 1997), marked(oneTime("gone", 1, 1, 2000))});
    writeBytes("Quillo!.tmp", {1, 2, 3});
    const auto before = readBytes("Quillo!.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        AppSettings.language = static_cast<std::uint16_t>(c.language);
        FakeAsker asker({Delete});
        scanOutdatedEvents(nullptr, now, asker);
        // The check for the temp file must come first: an answer given and then not carried out
        // would mislead the user.
        EXPECT_TRUE(asker.asked.empty());
        expectOnlyMessage(c.title, c.text);
        EXPECT_EQ(readBytes("Quillo!.dat"), before);
        EXPECT_EQ(readBytes("Quillo!.tmp"), (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

TEST_F(OutdatedScanTest, AnUnreadableEventFileIsReportedAndLeftAlone) {
    writeRecords("Quillo!.dat", {oneTime("old", 1, 1, 1997)});
    const auto before = readBytes("Quillo!.dat");
    FakeAsker asker({Delete});
    OutdatedEventAsker& port = asker;
    const ClockReading reading = now;
    {
        // Limited to this block because the checks below have to open files again.
        test::NoFreeFileDescriptors full;
        scanOutdatedEvents(nullptr, reading, port);
    }
    EXPECT_TRUE(asker.asked.empty());
    expectOnlyMessage("FEHLER", "Kann nicht aus QUILLO!.DAT lesen!");
    // An event file that cannot be opened must not be taken for an empty or absent one, or its
    // events would be lost.
    EXPECT_EQ(readBytes("Quillo!.dat"), before);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
}

// Without event data the leftover holds nothing to wait for, so it is removed silently; with an
// event file that needs rewriting, the same leftover stops the scan with a message.
TEST_F(OutdatedScanTest, WithoutAnEventFileOnlyALeftoverTempFileGoes) {
    writeBytes("Quillo!.tmp", {1, 2, 3});
    FakeAsker asker;
    scanOutdatedEvents(nullptr, now, asker);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.tmp"));
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(asker.asked.empty());
}

}  // namespace
}  // namespace quillo
