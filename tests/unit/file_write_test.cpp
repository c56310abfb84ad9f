// Every write of the event and settings files, where a rename can or may not
// put the new content in place: a folder that refuses new files, a file with
// a second hard link, another owner or an access ACL is written in place and
// keeps its inode; an ordinary file is replaced by rename; and a write that
// cannot be done at all says so. A write in place keeps what it overwrites in
// a journal, which the next writer, lookup or start puts back where its
// writer was killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/leftover_files.h"
#include "core/outdated_events.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::oneTime;
using Texts = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

class DeleteEveryOutdatedEvent : public OutdatedEventAsker {
public:
    int askAboutOutdatedEvent(const std::string&) override { return DeleteOutdated; }
};

void scanAt1998() {
    DeleteEveryOutdatedEvent asker;
    scanOutdatedEvents(nullptr, clockReadingAt(12, 5, 1998, 10, 0), asker);
}

// The writers, each on the event file {b 2030, old 1997, a 2031} or on the
// settings file, with what the file holds afterwards and what a failure says.
struct Writer {
    const char* name;
    const char* file;
    void (*run)();
    Texts texts;              // the event file afterwards; for the settings file, its encoding
    const char* failureText;  // for the settings file, the name follows
};

const Writer Writers[] = {
    {"saveEvents", EventFileName,
     [] {
         EventTable = {oneTime("saved", 1, 1, 2000)};
         saveEvents(nullptr);
     },
     {"saved"}, "Kann nicht in QUILLO!.DAT schreiben!"},
    {"deleteEvent", EventFileName,
     [] {
         CurrentIndex = 0;
         deleteEvent(nullptr);
     },
     {"old", "a"}, "Kann Datei nicht kopieren!"},
    {"sortEventsByText", EventFileName, [] { sortEventsByText(nullptr); }, {"a", "b", "old"},
     "Kann Datei nicht kopieren!"},
    {"sortEventsByDate", EventFileName, [] { sortEventsByDate(nullptr); }, {"old", "b", "a"},
     "Kann Datei nicht kopieren!"},
    {"the outdated-event scan", EventFileName, scanAt1998, {"b", "a"}, "Kann Datei nicht kopieren!"},
    {"writeSettings", SettingsFileName,
     [] {
         AppSettings.torchSize = 7;
         writeSettings(nullptr);
     },
     {}, "Kann nicht in "},
};

// An access ACL that grants one more user: user::rw-, user:4242:rw-,
// group::r--, mask::rw-, other::r-- in the kernel's xattr form.
Bytes aclGrantingOneUser() {
    Bytes acl;
    auto put = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) acl.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(2, 4);  // version
    const std::uint32_t none = 0xFFFFFFFF;
    const std::uint32_t entries[][3] = {{0x01, 6, none}, {0x02, 6, 4242}, {0x04, 4, none}, {0x10, 6, none},
                                        {0x20, 4, none}};
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return acl;
}

struct stat statOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

class FileWriteTest : public test::WorkDirTest {
protected:
    // A fresh start for the next case: every file gone, the folder writable.
    void reset() {
        std::error_code ec;
        fs::permissions("PATH", fs::perms::owner_all, ec);
        for (const auto& entry : fs::directory_iterator(dir())) fs::remove_all(entry.path());
        EventTable.clear();
        AppSettings = Settings{};
        messages.shown.clear();
    }
    void writeStartingFile(const Writer& w, const fs::path& path) {
        if (w.file == std::string(EventFileName))
            writeRecords(path, {oneTime("b", 1, 1, 2030), oneTime("old", 1, 1, 1997), oneTime("a", 1, 1, 2031)});
        else
            writeBytes(path, Bytes(SettingsFileSize, 0));
    }
    Bytes expectedContent(const Writer& w) {
        if (w.file == std::string(SettingsFileName)) {
            Settings s;
            s.torchSize = 7;
            const auto bytes = encodeSettings(s);
            return {bytes.begin(), bytes.end()};
        }
        Bytes bytes;
        const EventRecord all[] = {oneTime("b", 1, 1, 2030), oneTime("old", 1, 1, 1997), oneTime("a", 1, 1, 2031),
                                   oneTime("saved", 1, 1, 2000)};
        for (const std::string& text : w.texts)
            for (const EventRecord& r : all)
                if (recordText(r) == text) {
                    const RecordBytes b = encodeRecord(r);
                    bytes.insert(bytes.end(), b.begin(), b.end());
                }
        return bytes;
    }
    // Nothing left behind: no "Quillo!.tmp", no unfinished replacement.
    void expectNoLeftovers() {
        for (const fs::path& folder : {dir(), dir() / "PATH"})
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_FALSE(name == TempFileName || name.starts_with('.')) << name << " left in " << folder;
            }
    }
};

TEST_F(FileWriteTest, WhereARenameCannotOrMayNotReplaceTheFileItIsWrittenInPlace) {
    struct Situation {
        const char* shows;
        const char* folder;  // where the file lies
        void (*arrange)(const fs::path& file);
        bool inodeKept;
        void (*check)(const fs::path& file, const Bytes& content);
    };
    const Situation situations[] = {
        {"an ordinary file is replaced by rename", "", [](const fs::path&) {}, false,
         [](const fs::path&, const Bytes&) {}},
        {"a folder that refuses new files", "PATH/", [](const fs::path&) { fs::permissions("PATH", fs::perms(0555)); },
         true, [](const fs::path&, const Bytes&) {}},
        {"a second hard link sees the new content", "", [](const fs::path& file) { fs::create_hard_link(file, "second link"); },
         true, [](const fs::path&, const Bytes& content) {
             std::ifstream in("second link", std::ios::binary);
             EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), content);
         }},
        {"another owner stays the owner", "",
         [](const fs::path& file) {
             ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
             fs::permissions(file, fs::perms(0666));  // shared with everyone, this process included
         },
         true,
         [](const fs::path& file, const Bytes&) {
             EXPECT_EQ(statOf(file).st_uid, 4242u);
             EXPECT_EQ(statOf(file).st_gid, 4343u);
         }},
        {"an access ACL stays", "",
         [](const fs::path& file) {
             const Bytes acl = aclGrantingOneUser();
             ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
                 << "the test folder's file system takes no ACL";
         },
         true,
         [](const fs::path& file, const Bytes&) {
             const Bytes acl = aclGrantingOneUser();
             Bytes now(acl.size() + 16);
             const ssize_t n = getxattr(file.c_str(), "system.posix_acl_access", now.data(), now.size());
             ASSERT_GT(n, 0);
             now.resize(static_cast<std::size_t>(n));
             EXPECT_EQ(now, acl);
         }},
    };
    for (const Situation& s : situations) {
        for (const Writer& w : Writers) {
            SCOPED_TRACE(std::string(s.shows) + ", " + w.name);
            reset();
            fs::create_directory("PATH");
            const fs::path file = dir() / (std::string(s.folder) + w.file);
            writeStartingFile(w, file);
            s.arrange(file);
            const ino_t before = statOf(file).st_ino;
            ASSERT_TRUE(test::runWithoutFilePrivileges(w.run));
            const Bytes content = expectedContent(w);
            EXPECT_EQ(readBytes(file), content);
            EXPECT_EQ(statOf(file).st_ino == before, s.inodeKept);
            s.check(file, content);
            EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
            expectNoLeftovers();
        }
    }
}

TEST_F(FileWriteTest, AWriteThatCannotBeDoneShowsItsMessageAndChangesNothing) {
    struct Situation {
        const char* shows;
        const char* folder;
        bool folderRefusesNewFiles;
    };
    const Situation situations[] = {
        {"a read-only file", "", false},
        {"a read-only file in a folder that refuses new files", "PATH/", true},
    };
    for (const Situation& s : situations) {
        for (const Writer& w : Writers) {
            SCOPED_TRACE(std::string(s.shows) + ", " + w.name);
            reset();
            fs::create_directory("PATH");
            const fs::path file = dir() / (std::string(s.folder) + w.file);
            writeStartingFile(w, file);
            const Bytes before = readBytes(file);
            fs::permissions(file, fs::perms(0444));
            if (s.folderRefusesNewFiles) fs::permissions("PATH", fs::perms(0555));
            ASSERT_TRUE(test::runWithoutFilePrivileges(w.run));
            EXPECT_EQ(readBytes(file), before);
            std::string text = w.failureText;
            if (w.file == std::string(SettingsFileName)) text += file.string() + " schreiben!";
            EXPECT_EQ(messages.shown.size(), 1u);
            if (!messages.shown.empty()) {
                EXPECT_EQ(messages.shown[0].text, text);
            }
            expectNoLeftovers();
        }
    }
}

TEST_F(FileWriteTest, AFailedWriteInPlacePutsBackWhatTheFileHeld) {
    // Two records in a folder that refuses new files; the table of three no
    // longer fits on the disk, which has room for one record more than the file.
    fs::create_directory("PATH");
    writeRecords("PATH/Quillo!.dat", {oneTime("a", 1, 1, 2000), oneTime("b", 1, 1, 2000)});
    const Bytes before = readBytes("PATH/Quillo!.dat");
    fs::permissions("PATH", fs::perms(0555));
    EventTable.assign(3, oneTime("new", 1, 1, 2000));
    {
        test::FileSizeLimit full(before.size() + RecordSize / 2);
        ASSERT_TRUE(test::runWithoutFilePrivileges([] { saveEvents(nullptr); }));
    }
    EXPECT_EQ(readBytes("PATH/Quillo!.dat"), before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Kann nicht in QUILLO!.DAT schreiben!");
}

TEST_F(FileWriteTest, WhereNotEvenAJournalCanBeWrittenAWriteInPlaceIsRefusedAndChangesNothing) {
    // Both files in a folder that refuses new files, and so does the
    // working directory: no copy, and no journal, can be made anywhere.
    const Writer& save = Writers[0];
    const Writer& settings = Writers[5];
    for (const Writer* w : {&save, &settings}) {
        SCOPED_TRACE(w->name);
        reset();
        fs::create_directory("PATH");
        const fs::path file = dir() / "PATH" / w->file;
        writeStartingFile(*w, file);
        const Bytes before = readBytes(file);
        fs::permissions("PATH", fs::perms(0555));
        fs::permissions(dir(), fs::perms(0555));
        ASSERT_TRUE(test::runWithoutFilePrivileges(w->run));
        fs::permissions(dir(), fs::perms::owner_all);
        EXPECT_EQ(readBytes(file), before);
        std::string text = w->failureText;
        if (w->file == std::string(SettingsFileName)) text += file.string() + " schreiben!";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, text);
        expectNoLeftovers();
    }
}

TEST_F(FileWriteTest, OnAFileSystemWithoutRoomForTheJournalAWriteInPlaceIsRefusedAndChangesNothing) {
    // 3000 records on a tmpfs with room for them and a third more: a sort
    // moves every record, and so would have to keep all of them.
    std::vector<EventRecord> records;
    for (int i = 0; i < 3000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%05d", 3000 - i);
        records.push_back(oneTime(text, 1, 1, 2030));
    }
    const fs::path small = dir() / "small";
    fs::create_directory(small);
    const std::string options = "size=" + std::to_string(records.size() * RecordSize * 4 / 3);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, options.c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    fs::current_path(small);
    struct Case {
        const char* shows;
        void (*run)();
        const char* text;
    };
    const Case cases[] = {
        {"the sort by text", [] { sortEventsByText(nullptr); }, "Kann Datei nicht kopieren!"},
        {"saving a table whose every record changed",
         [] {
             for (EventRecord& r : EventTable) r.lastDay = 1;
             saveEvents(nullptr);
         },
         "Kann nicht in QUILLO!.DAT schreiben!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        writeRecords(EventFileName, records);
        const Bytes before = readBytes(EventFileName);
        EventTable = records;
        messages.shown.clear();
        c.run();
        EXPECT_EQ(readBytes(EventFileName), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.text);
        for (const auto& entry : fs::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == EventFileName) << entry.path() << " left";
    }
    fs::current_path(dir());
    umount2(small.c_str(), MNT_DETACH);
}

// A journal as a write in place lays it down: "Quillo!J", version 1, the
// inode, the old size, the offset, the count of old bytes, the path's length,
// the path, the old bytes and a check sum over the rest: FNV-1a over 64-bit
// words (the last one filled with zeros), started from the count of bytes.
Bytes journalOf(std::uint64_t inode, std::uint64_t oldSize, std::uint64_t offset, const std::string& target,
                const Bytes& old) {
    Bytes j = {'Q', 'u', 'i', 'l', 'l', 'o', '!', 'J'};
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) j.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(1, 4);
    put(inode, 8);
    put(oldSize, 8);
    put(offset, 8);
    put(old.size(), 8);
    put(target.size(), 4);
    j.insert(j.end(), target.begin(), target.end());
    j.insert(j.end(), old.begin(), old.end());
    std::uint64_t h = 14695981039346656037ULL ^ j.size();
    for (std::size_t i = 0; i < j.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, j.data() + i, std::min<std::size_t>(8, j.size() - i));
        h = (h ^ word) * 1099511628211ULL;
    }
    put(h, 8);
    return j;
}

TEST_F(FileWriteTest, AJournalLeftByAKilledWriterPutsTheOldContentBackAndATornOneIsDropped) {
    // The writer was killed while it overwrote "b" and "c" with "x" and cut
    // the file to two records: the file is torn, its journal whole.
    const Bytes old = [] {
        Bytes b;
        for (const char* text : {"a", "b", "c"}) {
            const RecordBytes r = encodeRecord(oneTime(text, 1, 1, 2000));
            b.insert(b.end(), r.begin(), r.end());
        }
        return b;
    }();
    Bytes torn(old.begin(), old.begin() + RecordSize + 20);
    const RecordBytes x = encodeRecord(oneTime("x", 1, 1, 2000));
    torn.insert(torn.end(), x.begin() + 20, x.end());
    const std::size_t offset = RecordSize + 8;  // where "b" and "x" begin to differ
    const Bytes kept(old.begin() + static_cast<std::ptrdiff_t>(offset), old.end());

    enum class Journal { Whole, CutShort, ByteChanged, OtherInode, WriterAtWork };
    struct Case {
        const char* shows;
        const char* folder;         // of the event file
        const char* journalFolder;  // of the journal
        Journal journal;
        void (*settle)();
        bool putBack;
    };
    auto lookUp = [] { lookUpFile(EventFileName); };
    auto start = [] { recoverFromInterruptedWrites(); };
    auto load = [] { loadEvents(nullptr); };
    const Case cases[] = {
        {"a lookup puts it back", "", "", Journal::Whole, lookUp, true},
        {"loading the table puts it back first", "", "", Journal::Whole, load, true},
        {"the start puts it back", "", "", Journal::Whole, start, true},
        {"a journal in the working directory for a file in PATH", "PATH/", "", Journal::Whole, lookUp, true},
        {"the start finds a journal beside a file in PATH", "PATH/", "PATH/", Journal::Whole, start, true},
        {"a journal cut short was torn before the file was touched", "", "", Journal::CutShort, lookUp, false},
        {"a journal with a changed byte was torn too", "", "", Journal::ByteChanged, start, false},
        {"a journal of another file", "", "", Journal::OtherInode, lookUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        reset();
        fs::create_directory("PATH");
        const fs::path file = dir() / (std::string(c.folder) + EventFileName);
        writeBytes(file, torn);
        const std::uint64_t inode = statOf(file).st_ino;
        Bytes journal = journalOf(c.journal == Journal::OtherInode ? inode + 1 : inode, old.size(), offset,
                                  fs::canonical(file).string(), kept);
        if (c.journal == Journal::CutShort) journal.resize(journal.size() - 1);
        if (c.journal == Journal::ByteChanged) journal[journal.size() / 2] ^= 1;
        char name[64];
        std::snprintf(name, sizeof name, ".Quillo!.journal.%016llx", static_cast<unsigned long long>(inode));
        const fs::path journalPath = dir() / (std::string(c.journalFolder) + name);
        writeBytes(journalPath, journal);
        c.settle();
        EXPECT_EQ(readBytes(file) == old, c.putBack);
        EXPECT_EQ(readBytes(file) == torn, !c.putBack);
        EXPECT_FALSE(fs::exists(journalPath));
        EXPECT_TRUE(messages.shown.empty());
    }

    // A journal whose writer still holds its lock is left to that writer.
    reset();
    writeBytes(EventFileName, torn);
    const std::uint64_t inode = statOf(EventFileName).st_ino;
    char name[64];
    std::snprintf(name, sizeof name, ".Quillo!.journal.%016llx", static_cast<unsigned long long>(inode));
    writeBytes(name, journalOf(inode, old.size(), offset, fs::canonical(EventFileName).string(), kept));
    const int writer = ::open(name, O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    recoverFromInterruptedWrites();
    EXPECT_EQ(readBytes(EventFileName), torn);
    EXPECT_TRUE(fs::exists(name));
    ::close(writer);  // the writer is gone now
    recoverFromInterruptedWrites();
    EXPECT_EQ(readBytes(EventFileName), old);
    EXPECT_FALSE(fs::exists(name));
    // Another user's journal, as one could plant in a shared folder, is
    // not acted on (only root can make one here).
    if (geteuid() == 0) {
        reset();
        writeBytes(EventFileName, torn);
        const std::uint64_t planted = statOf(EventFileName).st_ino;
        std::snprintf(name, sizeof name, ".Quillo!.journal.%016llx", static_cast<unsigned long long>(planted));
        writeBytes(name, journalOf(planted, old.size(), offset, fs::canonical(EventFileName).string(), kept));
        ASSERT_EQ(::chown(name, 65534, 65534), 0);
        recoverFromInterruptedWrites();
        EXPECT_EQ(readBytes(EventFileName), torn);
    }
}

TEST_F(FileWriteTest, AWriterRollsBackAJournalItFindsBeforeItWrites) {
    // The event file in place (a second link), torn by a killed writer whose
    // journal holds the whole old content; the next save finds it.
    writeRecords(EventFileName, {oneTime("a", 1, 1, 2000), oneTime("b", 1, 1, 2000)});
    const Bytes old = readBytes(EventFileName);
    fs::create_hard_link(EventFileName, "second link");
    const std::uint64_t inode = statOf(EventFileName).st_ino;
    char name[64];
    std::snprintf(name, sizeof name, ".Quillo!.journal.%016llx", static_cast<unsigned long long>(inode));
    writeBytes(name, journalOf(inode, old.size(), 0, fs::canonical(EventFileName).string(), old));
    writeBytes(EventFileName, Bytes(old.size() + 100, 0xEE));
    EventTable = {oneTime("a", 1, 1, 2000), oneTime("new", 1, 1, 2000)};
    saveEvents(nullptr);
    EXPECT_EQ(fileTexts(), (Texts{"a", "new"}));
    EXPECT_EQ(statOf(EventFileName).st_ino, inode);
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace quillo
