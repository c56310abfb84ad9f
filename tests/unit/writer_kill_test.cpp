// Killing the program at any moment must never leave a partial event or
// settings file. A child process rewrites both files in a loop through the
// library, and is killed with SIGKILL at random moments; after each kill the
// files must hold one of the whole contents the child writes.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/event_record.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo::test {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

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
Bytes fileContent(const char* name) {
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

// One step of the writer's cycle
//   save A -> sort by text (B) -> save A -> purge the marked records (C),
// each followed by writing one of the two settings values in turn. From any
// of A, B and C every step leaves the event file in one of them again.
void writerStep(int step, const std::vector<EventRecord>& tableA, const Settings (&settings)[2]) {
    switch (step % 4) {
    case 0:
    case 2:
        EventTable = tableA;
        saveEvents(nullptr);
        break;
    case 1: sortEventsByText(nullptr); break;
    case 3:
        PurgePending = 1;
        deleteEvent(nullptr);
        break;
    }
    AppSettings = settings[step % 2];
    writeSettings(nullptr);
}

// The writer in the forked child: the cycle from `phase` on, until it is
// killed. gtest must not run here, so it never returns.
[[noreturn]] void runWriter(pid_t parent, int phase, const std::vector<EventRecord>& tableA,
                            const Settings (&settings)[2]) {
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
        writerStep(step, tableA, settings);
        if (Clock::now() > giveUp) _exit(WriterRanTooLong);
    }
}

class WriterKillTest : public WorkDirTest {};

TEST_F(WriterKillTest, KilledWritersLeaveOnlyWholeFiles) {
    // A: 1000 records with texts in descending order, every seventh marked.
    std::vector<EventRecord> tableA;
    for (int i = 999; i >= 0; --i) {
        char text[32];
        std::snprintf(text, sizeof text, "Termin %04d", i);
        EventRecord r = oneTime(text, 1 + i % 28, 1 + i % 12, 1990 + i % 40, i % 24, i % 60);
        r.deleted = i % 7 == 0 ? 1 : 0;
        tableA.push_back(r);
    }
    std::vector<EventRecord> live;  // C: A without the marked records
    for (const EventRecord& r : tableA)
        if (r.deleted == 0) live.push_back(r);
    const std::vector<EventRecord> sorted(live.rbegin(), live.rend());  // B: C by text
    using States = std::vector<std::pair<Bytes, std::string>>;
    const States eventStates{{encodeAll(tableA), "A"}, {encodeAll(sorted), "B"}, {encodeAll(live), "C"}};
    ASSERT_NE(eventStates[0].first, eventStates[1].first);
    ASSERT_NE(eventStates[1].first, eventStates[2].first);
    ASSERT_NE(eventStates[0].first, eventStates[2].first);

    Settings settings[2];
    settings[1].language = 1;
    settings[1].mainWindowPos.x = 640;
    settings[1].password.fill(0x5A);
    const States settingsStates{{encodeBytes(settings[0]), "S1"}, {encodeBytes(settings[1]), "S2"}};
    ASSERT_NE(settingsStates[0].first, settingsStates[1].first);
    auto stateOf = [](const States& states, const Bytes& content) {
        for (const auto& [bytes, name] : states)
            if (bytes == content) return name;
        return std::string("partial");
    };

    writeBytes(EventFileName, encodeAll(tableA));
    writeBytes(SettingsFileName, encodeBytes(settings[0]));

    // One undisturbed cycle first: every step must give its state without a
    // message, and the slowest one sets how far the kill delays reach, so that
    // kills land past the end of each step on a slow machine too.
    Clock::duration slowest{};
    const char* const cycle[] = {"A", "B", "A", "C"};
    for (int step = 0; step < 4; ++step) {
        const auto start = Clock::now();
        writerStep(step, tableA, settings);
        slowest = std::max(slowest, Clock::now() - start);
        ASSERT_EQ(stateOf(eventStates, fileContent(EventFileName)), cycle[step]) << "step " << step;
        ASSERT_EQ(stateOf(settingsStates, fileContent(SettingsFileName)), step % 2 ? "S2" : "S1");
    }
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    const auto longestDelay = std::max<std::chrono::microseconds>(
        std::chrono::milliseconds(20), std::chrono::duration_cast<std::chrono::microseconds>(slowest * 3 / 2));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay(0, longestDelay.count());

    // A few hundred kills, and on until every state has turned up.
    constexpr int WantedKills = 300;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::map<std::string, int> seen;
    int kills = 0;
    int interrupted = 0;  // kills that left a temporary file behind
    const pid_t self = getpid();
    while (Clock::now() < deadline && (kills < WantedKills || seen.size() < 5 || interrupted == 0)) {
        const pid_t child = fork();
        ASSERT_GE(child, 0) << "fork failed";
        // Each writer starts at the next step, so every step is hit early and late.
        if (child == 0) runWriter(self, kills % 4, tableA, settings);

        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ++kills;

        const Bytes events = fileContent(EventFileName);
        const std::string eventState = stateOf(eventStates, events);
        ASSERT_NE(eventState, "partial") << "kill " << kills << " left an event file of " << events.size() << " bytes";
        ++seen["events " + eventState];
        const Bytes config = fileContent(SettingsFileName);
        const std::string settingsState = stateOf(settingsStates, config);
        ASSERT_NE(settingsState, "partial")
            << "kill " << kills << " left a settings file of " << config.size() << " bytes";
        ++seen["settings " + settingsState];

        // A leftover "Quillo!.tmp" is how an interrupted rewrite shows, and it
        // would stop the next one; hidden files are unfinished replacements.
        bool leftover = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            const std::string name = entry.path().filename().string();
            if (name == TempFileName || name.starts_with('.')) {
                std::filesystem::remove(entry.path());
                leftover = true;
            }
        }
        interrupted += leftover ? 1 : 0;
    }

    std::string summary = std::to_string(kills) + " kills, " + std::to_string(interrupted) + " mid-write;";
    for (const auto& [state, count] : seen) summary += " " + state + ": " + std::to_string(count);
    RecordProperty("kills", summary);
    // Not vacuous: kills came after each kind of step and in the middle of writes.
    EXPECT_EQ(seen.size(), 5U) << summary;
    EXPECT_GT(interrupted, 0) << summary;
}

}  // namespace
}  // namespace quillo::test
