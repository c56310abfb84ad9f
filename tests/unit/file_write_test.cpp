// Every write of the event and settings files, where a rename can or may not
// put the new content in place: a folder that refuses new files, a file with
// a second hard link, another owner or an access ACL is written in place and
// keeps its inode; an ordinary file is replaced by rename; and a write that
// cannot be done at all says so.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/event_store.h"
#include "core/event_table.h"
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
            if (!messages.shown.empty()) { EXPECT_EQ(messages.shown[0].text, text); }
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

}  // namespace
}  // namespace quillo
