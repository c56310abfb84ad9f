/*
 * Drives loadEvents and saveEvents against real files and compares three results: the global
 * EventTable, the bytes on disk and the messages shown. A test usually writes a record file, fills
 * the table with recognisable placeholders, makes the call and then checks what was replaced and
 * what was left. A load replaces the table only when a file is found and can be read, and a save
 * goes to the place where the file was found. The working directory, the environment and
 * AppSettings are shared with the whole process, so the order of setting up, restoring and
 * checking matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "core/event_table.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::oneTime;

class EventTableTest : public test::WorkDirTest {};

TEST_F(EventTableTest, WholeRecordsAreReadAndARemainderIsIgnored) {
    struct Case {
        const char* shows;
        std::size_t records;
        std::size_t extra;
        std::size_t expected;
    };
    const Case cases[] = {
        {"an empty file holds no events", 0, 0, 0},
        {"170 bytes hold one event", 1, 2, 1},
        {"167 bytes hold none", 0, 167, 0},
        {"three records", 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Five placeholders make an expected count of zero meaningful: the load has to throw them
        // out, not just leave an empty table empty.
        EventTable.assign(5, EventRecord{});
        std::vector<EventRecord> records;
        for (std::size_t i = 0; i < c.records; ++i) records.push_back(oneTime("e", 1, 1, 2000));
        // The extra bytes follow the whole records. One record and 2 bytes make 170, so a record
        // takes 168 bytes, and 167 bytes are one short of the first.
        writeRecords("Quillo!.dat", records, c.extra);
        EXPECT_EQ(loadEvents(nullptr), LoadResult::Loaded);
        EXPECT_EQ(EventTable.size(), c.expected);
        if (c.expected == 0) {
            // Clearing the vector alone would keep the room for the five placeholders, so this
            // also requires the storage to be released.
            EXPECT_EQ(EventTable.capacity(), 0u);
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventTableTest, FileIsLookedUpInTheWorkingDirectoryThenInPath) {
    writeRecords("PATH/Quillo!.dat", {oneTime("below", 1, 1, 2000)});
    loadEvents(nullptr);
    ASSERT_EQ(EventTable.size(), 1u);
    EXPECT_EQ(recordText(EventTable[0]), "below");

    // The copy under PATH still exists here, so reading "here" proves that the working directory
    // goes first.
    writeRecords("Quillo!.dat", {oneTime("here", 1, 1, 2000)});
    loadEvents(nullptr);
    ASSERT_EQ(EventTable.size(), 1u);
    EXPECT_EQ(recordText(EventTable[0]), "here");
}

TEST_F(EventTableTest, TheEnvironmentVariablePathIsNeverSearched) {
    writeRecords("elsewhere/Quillo!.dat", {oneTime("env", 1, 1, 2000)});
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir() / "elsewhere").c_str(), 1);
    const auto found = lookUpFile(EventFileName);
    // The variable is put back before the check, so later tests in this process see the usual
    // value.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(found);
}

TEST_F(EventTableTest, OnlyAFullPathBeyondThePlatformsLimitCountsAsNotFound) {
    struct Case {
        const char* shows;
        int levels;  // directories of 200 characters below the test's own
        LoadResult expected;
    };
    // Two levels add 402 characters with their separators. With a PATH_MAX of 4096, as on Linux,
    // 4096 / 200 + 1 gives 21 levels and 4221 characters.
    const Case cases[] = {
        {"a path of more than 255 characters is found", 2, LoadResult::Loaded},
        {"a path beyond PATH_MAX is not", PATH_MAX / 200 + 1, LoadResult::NotFound},
    };
    const std::string level(200, 'd');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Step by step: no single call names the whole path.
        for (int i = 0; i < c.levels; ++i) {
            std::filesystem::create_directory(level);
            std::filesystem::current_path(level);
        }
        writeRecords("Quillo!.dat", {oneTime("deep", 1, 1, 2000)});
        // The two placeholders tell the outcomes apart: a load leaves one record, a file not found
        // leaves both.
        EventTable.assign(2, EventRecord{});
        EXPECT_EQ(loadEvents(nullptr), c.expected);
        EXPECT_EQ(EventTable.size(), c.expected == LoadResult::Loaded ? 1u : 2u);
        // remove deletes a directory only when it is empty, so the file goes first and the levels
        // follow from the inside out. The next case then starts in the same directory.
        std::filesystem::remove("Quillo!.dat");
        for (int i = 0; i < c.levels; ++i) {
            std::filesystem::current_path("..");
            std::filesystem::remove(level);
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventTableTest, MissingFileLeavesTheTableAndCreatesNothing) {
    EventTable.assign(3, oneTime("kept", 1, 1, 2000));
    EXPECT_EQ(loadEvents(nullptr), LoadResult::NotFound);
    EXPECT_EQ(EventTable.size(), 3u);
    // The table holds three records here, so it is the missing file, not an empty table, that
    // keeps the save from writing.
    saveEvents(nullptr);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EventTableTest, SavingAnEmptyTableLeavesTheFileAlone) {
    writeRecords("Quillo!.dat", {oneTime("a", 1, 1, 2000)});
    EventTable.clear();
    saveEvents(nullptr);
    EXPECT_EQ(fileTexts(), std::vector<std::string>{"a"});
}

TEST_F(EventTableTest, SaveWritesTheTableWhereTheFileWasFound) {
    // The 5 bytes after the record are gone once the table is saved: the file must then be exactly
    // one record long.
    writeRecords("PATH/Quillo!.dat", {oneTime("old", 1, 1, 2000)}, 5);
    loadEvents(nullptr);
    EventTable[0].lastDay = 7;
    saveEvents(nullptr);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.dat"));
    const auto records = readRecords("PATH/Quillo!.dat");
    ASSERT_EQ(readBytes("PATH/Quillo!.dat").size(), RecordSize);
    EXPECT_EQ(records[0].lastDay, 7);
}

TEST_F(EventTableTest, AnUnreadableFileIsReportedAndLeavesTheTable) {
    writeRecords("Quillo!.dat", {oneTime("a", 1, 1, 2000)});
    EventTable.assign(2, EventRecord{});
    {
        // While this object lives, the file exists but cannot be opened, which must give Failed
        // and a message, unlike the silent NotFound. The block ends before the checks because
        // fileTexts has to open the file again.
        test::NoFreeFileDescriptors full;
        EXPECT_EQ(loadEvents(nullptr), LoadResult::Failed);
    }
    EXPECT_EQ(EventTable.size(), 2u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "FEHLER");
    EXPECT_EQ(messages.shown[0].text, "Kann nicht aus QUILLO!.DAT lesen!");

    AppSettings.language = 1;
    {
        test::NoFreeFileDescriptors full;
        saveEvents(nullptr);
    }
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].title, "ERROR");
    EXPECT_EQ(messages.shown[1].text, "Can't write QUILLO!.DAT !");
    EXPECT_EQ(fileTexts(), std::vector<std::string>{"a"});
}

TEST_F(EventTableTest, RecordsBeyondTheLimitSurviveASave) {
    std::vector<EventRecord> records(MaxRecords + 3, oneTime("x", 1, 1, 2000));
    // The marker is the middle one of the three records that do not fit into the table. Finding it
    // at the same index afterwards shows that the save rewrote the front of the file without
    // cutting off or shifting the rest.
    records[MaxRecords + 1] = oneTime("beyond", 2, 2, 2002);
    writeRecords("Quillo!.dat", records);
    loadEvents(nullptr);
    ASSERT_EQ(EventTable.size(), static_cast<std::size_t>(MaxRecords));
    EventTable[0].lastDay = 9;
    saveEvents(nullptr);
    const auto after = readRecords("Quillo!.dat");
    ASSERT_EQ(after.size(), records.size());
    EXPECT_EQ(after[0].lastDay, 9);
    EXPECT_EQ(recordText(after[MaxRecords + 1]), "beyond");
}

}  // namespace
}  // namespace quillo
