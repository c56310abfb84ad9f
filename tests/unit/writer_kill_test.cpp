// Killing the program at any moment must never leave a partial event or
// settings file. A child process rewrites both files in a loop through the
// library, and is killed with SIGKILL at random moments; after each kill the
// next start's clean-up runs, and then the files must hold one of the whole
// contents the child writes. The files are replaced by rename where they are
// ordinary files, and written in place where they have a second hard link
// or lie on a file system without room for a second copy.

#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/calendar.h"
#include "core/event_record.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/leftover_files.h"
#include "core/outdated_events.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using States = std::vector<std::pair<Bytes, std::string>>;

// Exit codes of a writer that stopped on its own instead of being killed.
constexpr int WriterReportedError = 3;
constexpr int WriterOrphaned = 4;
constexpr int WriterRanTooLong = 5;

// In the writer any message box means an operation failed: end at once, with
// a code the test reports.
class ExitOnMessage : public MessagePort {
public:
    void showMessage(Owner, const std::string&, const std::string&, MessageButton) override {
        _exit(WriterReportedError);
    }
};

class DeleteEveryOutdatedEvent : public OutdatedEventAsker {
public:
    int askAboutOutdatedEvent(const std::string&) override { return DeleteOutdated; }
};

Bytes encodeAll(const std::vector<EventRecord>& records) {
    Bytes bytes;
    bytes.reserve(records.size() * RecordSize);
    for (const EventRecord& r : records) {
        const RecordBytes b = encodeRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

// The whole content of a file; readBytes is too slow for many large reads.
Bytes fileContent(const std::string& name) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

Bytes encodeBytes(const Settings& s) {
    const auto bytes = encodeSettings(s);
    return {bytes.begin(), bytes.end()};
}

std::string stateOf(const States& states, const Bytes& content) {
    for (const auto& [bytes, name] : states)
        if (bytes == content) return name;
    return "partial";
}

// One writer's cycle over the event file: each step takes it from any of the
// states to one of them again, and is followed by writing one of the two
// settings values in turn.
struct Cycle {
    std::string eventFile;     // from the working directory
    std::string settingsFile;  // from the working directory
    States eventStates;        // the first is what the file holds at the start
    std::vector<std::function<void()>> steps;
    std::vector<std::string> afterStep;  // the state of each step of an undisturbed cycle from the first
    bool inPlace = false;                // the event file is written in place
};

const Settings& settingsValue(int i) {
    static const Settings values[2] = {Settings{}, [] {
                                           Settings s;
                                           s.language = 1;
                                           s.mainWindowPos.x = 640;
                                           s.password.fill(0x5A);
                                           return s;
                                       }()};
    return values[i % 2];
}

void writerStep(const Cycle& cycle, int step) {
    cycle.steps[static_cast<std::size_t>(step) % cycle.steps.size()]();
    AppSettings = settingsValue(step);
    writeSettings(nullptr);
}

// The writer in the forked child: the cycle from `phase` on, until it is
// killed. gtest must not run here, so it never returns.
[[noreturn]] void runWriter(pid_t parent, int phase, const Cycle& cycle) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(WriterOrphaned);
    static ExitOnMessage port;
    setMessagePort(&port);
    EventTable.clear();
    CurrentEvent = EventRecord{};
    CurrentIndex = 0;
    PurgePending = 0;
    // The parent kills within milliseconds; this only ends a writer it lost.
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    for (int step = phase;; ++step) {
        writerStep(cycle, step);
        if (Clock::now() > giveUp) _exit(WriterRanTooLong);
    }
}

// What a kill can leave of an unfinished write in the folders the program
// uses: "Quillo!.tmp" and hidden files (replacements, journals), but not
// the folder's lock.
std::vector<std::string> unfinishedWrites() {
    std::vector<std::string> found;
    for (const char* folder : {".", "PATH"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name == TempFileName || (name.starts_with('.') && name != ".Quillo!.lock"))
                found.push_back(entry.path().string());
        }
    }
    return found;
}

// What changes when a file is written: its inode (by rename), its size, and
// its modification and change times (in place).
std::array<std::int64_t, 6> fileIdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::int64_t>(st.st_ino), st.st_size,     st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec,                   st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

class WriterKillTest : public WorkDirTest {
protected:
    void TearDown() override {
        if (!mounted_.empty()) {
            fs::current_path(dir());
            umount2(mounted_.c_str(), MNT_DETACH);
        }
        WorkDirTest::TearDown();
    }

    // A small tmpfs as the working directory, or false where mounting is not
    // permitted.
    bool workOnSmallFileSystem(std::size_t bytes, std::string& why) {
        const fs::path folder = dir() / "small";
        fs::create_directory(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = std::strerror(errno);
            return false;
        }
        mounted_ = folder.string();
        fs::current_path(folder);
        return true;
    }

    void runKills(const Cycle& cycle);

private:
    std::string mounted_;
};

void WriterKillTest::runKills(const Cycle& cycle) {
    const States settingsStates{{encodeBytes(settingsValue(0)), "S1"}, {encodeBytes(settingsValue(1)), "S2"}};
    ASSERT_NE(settingsStates[0].first, settingsStates[1].first);
    for (std::size_t i = 0; i < cycle.eventStates.size(); ++i)
        for (std::size_t j = i + 1; j < cycle.eventStates.size(); ++j)
            ASSERT_NE(cycle.eventStates[i].first, cycle.eventStates[j].first);
    ASSERT_EQ(stateOf(cycle.eventStates, fileContent(cycle.eventFile)), cycle.eventStates[0].second);
    ASSERT_EQ(stateOf(settingsStates, fileContent(cycle.settingsFile)), "S1");

    // One undisturbed cycle first: every step must give its state without a
    // message, and the slowest one sets how far the kill delays reach, so that
    // kills land past the end of each step on a slow machine too.
    Clock::duration slowest{};
    for (std::size_t step = 0; step < cycle.steps.size(); ++step) {
        const auto start = Clock::now();
        writerStep(cycle, static_cast<int>(step));
        slowest = std::max(slowest, Clock::now() - start);
        ASSERT_EQ(stateOf(cycle.eventStates, fileContent(cycle.eventFile)), cycle.afterStep[step]) << "step " << step;
        ASSERT_EQ(stateOf(settingsStates, fileContent(cycle.settingsFile)), step % 2 ? "S2" : "S1");
        ASSERT_TRUE(unfinishedWrites().empty()) << unfinishedWrites().front() << " after step " << step;
    }
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    const auto longestDelay = std::max<std::chrono::microseconds>(
        std::chrono::milliseconds(20), std::chrono::duration_cast<std::chrono::microseconds>(slowest * 3 / 2));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay(0, longestDelay.count());
    std::uniform_int_distribution<std::int64_t> aim(0, 1000);

    // A few hundred kills, and on until every state has turned up.
    constexpr int WantedKills = 300;
    const std::size_t wantedStates = cycle.eventStates.size() + settingsStates.size();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::map<std::string, int> seen;
    int kills = 0;
    int interrupted = 0;  // kills that left an unfinished write behind
    int torn = 0;         // kills after which a file held neither content before the clean-up
    const pid_t self = getpid();
    while (Clock::now() < deadline &&
           (kills < WantedKills || seen.size() < wantedStates || interrupted == 0 || (cycle.inPlace && torn == 0))) {
        const auto before = fileIdentityOf(cycle.eventFile);
        const pid_t child = fork();
        ASSERT_GE(child, 0) << "fork failed";
        // Each writer starts at the next step, so every step is hit early and late.
        if (child == 0) runWriter(self, kills % static_cast<int>(cycle.steps.size()), cycle);

        if (kills % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        } else {
            // Aimed at the write itself: a write to the file changes its
            // modification time as it begins, a rename its inode. The kill
            // follows at once, or soon after: in the write or just behind it.
            const auto until = Clock::now() + longestDelay;
            while (Clock::now() < until && fileIdentityOf(cycle.eventFile) == before) {}
            if (kills % 4 == 3) std::this_thread::sleep_for(std::chrono::microseconds(aim(random)));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ++kills;

        interrupted += unfinishedWrites().empty() ? 0 : 1;
        torn += stateOf(cycle.eventStates, fileContent(cycle.eventFile)) == "partial" ||
                        stateOf(settingsStates, fileContent(cycle.settingsFile)) == "partial"
                    ? 1
                    : 0;
        // What the next start does once it holds the folder's guard.
        recoverFromInterruptedWrites();
        ASSERT_TRUE(unfinishedWrites().empty()) << unfinishedWrites().front() << " left after kill " << kills;

        const Bytes events = fileContent(cycle.eventFile);
        const std::string eventState = stateOf(cycle.eventStates, events);
        ASSERT_NE(eventState, "partial") << "kill " << kills << " left an event file of " << events.size() << " bytes";
        ++seen["events " + eventState];
        const Bytes config = fileContent(cycle.settingsFile);
        const std::string settingsState = stateOf(settingsStates, config);
        ASSERT_NE(settingsState, "partial")
            << "kill " << kills << " left a settings file of " << config.size() << " bytes";
        ++seen["settings " + settingsState];
    }

    std::string summary = std::to_string(kills) + " kills, " + std::to_string(interrupted) + " mid-write, " +
                          std::to_string(torn) + " put back;";
    for (const auto& [state, count] : seen) summary += " " + state + ": " + std::to_string(count);
    RecordProperty("kills", summary);
    std::printf("%s\n", summary.c_str());
    // Not vacuous: kills came after each kind of step and in the middle of writes.
    EXPECT_GE(kills, WantedKills) << summary;
    EXPECT_EQ(seen.size(), wantedStates) << summary;
    EXPECT_GT(interrupted, 0) << summary;
    // In place, some kills must have left a file that only its journal put back.
    if (cycle.inPlace) {
        EXPECT_GT(torn, 0) << summary;
    }
}

// A: texts in descending order, every seventh record marked.
std::vector<EventRecord> descendingTable(int count) {
    std::vector<EventRecord> table;
    for (int i = count - 1; i >= 0; --i) {
        char text[32];
        std::snprintf(text, sizeof text, "Termin %05d", i);
        EventRecord r = oneTime(text, 1 + i % 28, 1 + i % 12, 1990 + i % 40, i % 24, i % 60);
        r.deleted = i % 7 == 0 ? 1 : 0;
        table.push_back(r);
    }
    return table;
}

// save A -> sort by text (B) -> save A -> purge the marked records (C).
Cycle saveSortSavePurge(const std::string& eventFile, const std::string& settingsFile, int records) {
    const std::vector<EventRecord> tableA = descendingTable(records);
    std::vector<EventRecord> live;  // C: A without the marked records
    for (const EventRecord& r : tableA)
        if (r.deleted == 0) live.push_back(r);
    const std::vector<EventRecord> sorted(live.rbegin(), live.rend());  // B: C by text
    auto saveA = [tableA] {
        EventTable = tableA;
        saveEvents(nullptr);
    };
    return {eventFile,
            settingsFile,
            {{encodeAll(tableA), "A"}, {encodeAll(sorted), "B"}, {encodeAll(live), "C"}},
            {saveA, [] { sortEventsByText(nullptr); }, saveA,
             [] {
                 PurgePending = 1;
                 deleteEvent(nullptr);
             }},
            {"A", "B", "A", "C"}};
}

void writeStartingFiles(const Cycle& cycle) {
    std::ofstream(cycle.eventFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(cycle.eventStates[0].first.data()),
               static_cast<std::streamsize>(cycle.eventStates[0].first.size()));
    const Bytes s = encodeBytes(settingsValue(0));
    std::ofstream(cycle.settingsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
}

TEST_F(WriterKillTest, KilledWritersLeaveOnlyWholeFiles) {
    const Cycle cycle = saveSortSavePurge(EventFileName, SettingsFileName, 1000);
    writeStartingFiles(cycle);
    runKills(cycle);
}

TEST_F(WriterKillTest, KilledWritersInPlaceOfFilesWithASecondHardLinkLeaveOnlyWholeFiles) {
    Cycle cycle = saveSortSavePurge(EventFileName, SettingsFileName, 6000);
    cycle.inPlace = true;
    writeStartingFiles(cycle);
    fs::create_hard_link(EventFileName, "second link of the events");
    fs::create_hard_link(SettingsFileName, "second link of the settings");
    runKills(cycle);
    EXPECT_EQ(fileContent("second link of the events"), fileContent(EventFileName));
    EXPECT_EQ(fileContent("second link of the settings"), fileContent(SettingsFileName));
}

TEST_F(WriterKillTest, KilledWritersInPlaceOnAFileSystemWithoutRoomForACopyLeaveOnlyWholeFiles) {
    // A: 6000 records; the last 40 % are a mix of live, marked and
    // outdated events, so each rewrite changes only that part of the file.
    constexpr int Records = 6000;
    constexpr int Head = Records * 6 / 10;
    std::vector<EventRecord> tableA;
    for (int i = 0; i < Records; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Termin %05d", i);
        const bool old = i >= Head && i % 5 == 0;
        EventRecord r = oneTime(text, 1 + i % 28, 1 + i % 12, old ? 1997 : 2030, i % 24, i % 60);
        r.deleted = i >= Head && i % 7 == 0 ? 1 : 0;
        tableA.push_back(r);
    }
    std::vector<EventRecord> unmarked;  // C: A without the marked records
    std::vector<EventRecord> current;   // D: C without the outdated events
    for (const EventRecord& r : tableA) {
        if (r.deleted == 1) continue;
        unmarked.push_back(r);
        if (r.year != 1997) current.push_back(r);
    }
    auto saveA = [tableA] {
        EventTable = tableA;
        saveEvents(nullptr);
    };
    // save A -> purge the marked records (C) -> save A -> the start's scan of
    // outdated events, every one deleted (D).
    const Cycle cycle{EventFileName,
                      SettingsFileName,
                      {{encodeAll(tableA), "A"}, {encodeAll(unmarked), "C"}, {encodeAll(current), "D"}},
                      {saveA,
                       [] {
                           PurgePending = 1;
                           deleteEvent(nullptr);
                       },
                       saveA,
                       [] {
                           DeleteEveryOutdatedEvent asker;
                           scanOutdatedEvents(nullptr, clockReadingAt(12, 5, 1998, 10, 0), asker);
                       }},
                      {"A", "C", "A", "D"},
                      true};
    // Room for the file and a bit more than half of it again: never for a
    // second copy, always for what a rewrite here overwrites.
    const std::size_t size = Records * RecordSize * 16 / 10;
    std::string why;
    if (!workOnSmallFileSystem(size, why)) GTEST_SKIP() << "no tmpfs can be mounted here: " << why;
    writeStartingFiles(cycle);
    runKills(cycle);
}

}  // namespace
}  // namespace quillo::test
