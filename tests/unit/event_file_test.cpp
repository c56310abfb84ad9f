// The event file at program start: the catch-up, the outdated-event scan and
// the load read it once where nothing changed it between them, and anew
// where something did.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/event_file.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::oneTime;
using Texts = std::vector<std::string>;

ClockReading at(int day, int month, int year, int hour, int minute) {
    return clockReadingAt(day, month, year, hour, minute);
}

// Counts the reads of "Quillo!.dat" in the working directory: every open of
// it that is closed without a write, whichever file the name stands for.
class ReadCounter {
public:
    ReadCounter() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Opens are watched too: the queue merges an event with an equal one
        // just before it, and each close follows its open.
        if (fd_ >= 0) inotify_add_watch(fd_, ".", IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~ReadCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    int reads() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_CLOSE_NOWRITE) != 0 && e->len > 0 && std::string(e->name) == EventFileName)
                    ++reads_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return reads_;
    }

private:
    int fd_;
    int reads_ = 0;
};

class Presenter : public AlertPresenter {
public:
    int presentAlert(const AlertInfo& info) override {
        alerts.push_back(info.text);
        return 0;
    }
    void launchProgram(const std::string&) override {}
    void beepSweep() override {}
    Texts alerts;
};

class Asker : public OutdatedEventAsker {
public:
    int askAboutOutdatedEvent(const std::string& line) override {
        asked.push_back(line);
        if (whileAsked) whileAsked();
        return answer;
    }
    int answer = KeepOutdated;
    std::function<void()> whileAsked;
    Texts asked;
};

class EventFileAtStartTest : public test::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        setenv("XDG_STATE_HOME", (dir() / "state").c_str(), 1);
        setClock([] { return at(12, 5, 1998, 8, 0); });
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        WorkDirTest::TearDown();
    }
    // The last minute checked before the program ended: the catch-up loads
    // the table and checks the minutes since.
    void writeStateFile() const {
        std::filesystem::create_directories(dir() / "state" / "quillo");
        std::ofstream(dir() / "state" / "quillo" / "last-check") << "1998-05-11 22:00\n";
    }
};

TEST_F(EventFileAtStartTest, TheFileIsReadOnceWhereNothingChangedItBetweenTheSteps) {
    const EventRecord future = oneTime("future", 1, 1, 2030, 10, 0);
    const EventRecord old = oneTime("old", 1, 1, 1997);
    const EventRecord overnight = oneTime("overnight", 12, 5, 1998, 3, 0);
    struct Case {
        const char* shows;
        bool stateFile;
        std::vector<EventRecord> file;
        int answer;
        bool otherWriterWhileAsked;  // another process adds a record during the question
        bool endingAfterScan;
        int reads;
        Texts table;
    };
    const Case cases[] = {
        {"catch-up, scan and load: one read", true, {future, old}, KeepOutdated, false, false, 1, {"future", "old"}},
        {"no catch-up: the scan's read serves the load", false, {future, old}, KeepOutdated, false, false, 1,
         {"future", "old"}},
        {"an alert of the catch-up saves its stamp: the scan reads that, and the load takes it", true,
         {future, overnight}, KeepOutdated, false, false, 2, {"future", "overnight"}},
        {"the scan deletes an event: the load reads the new file", true, {future, old}, DeleteOutdated, false, false,
         2, {"future"}},
        {"another process writes the file meanwhile: the load reads it anew", false, {future, old}, KeepOutdated,
         true, false, 2, {"future", "old", "other"}},
        {"ending after the scan: no load", false, {future, old}, KeepOutdated, false, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::filesystem::remove_all(dir() / "state");
        if (c.stateFile) writeStateFile();
        writeRecords(EventFileName, c.file);
        EventTable.clear();
        ReadCounter counter;
        ASSERT_TRUE(counter.ready());
        DueCheckState state;
        Presenter presenter;
        Asker asker;
        asker.answer = c.answer;
        if (c.otherWriterWhileAsked)
            asker.whileAsked = [] {
                const RecordBytes r = encodeRecord(oneTime("other", 1, 1, 2031));
                std::ofstream(EventFileName, std::ios::binary | std::ios::app)
                    .write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
            };
        openEventFileAtStart(state, presenter, asker, nullptr, [&] { return c.endingAfterScan; });
        EXPECT_EQ(counter.reads(), c.reads);
        Texts table;
        for (const EventRecord& r : EventTable) table.emplace_back(recordText(r));
        EXPECT_EQ(table, c.table);
        if (!c.table.empty()) {
            EXPECT_EQ(EventTableSource, eventFileIdentity());
        }
        if (c.file[1].year == 1998) {
            // The stamp the catch-up saved is in the table.
            EXPECT_EQ(presenter.alerts, Texts{"overnight"});
            ASSERT_EQ(EventTable.size(), 2u);
            EXPECT_EQ(EventTable[1].lastDay, 12);
        }
        EXPECT_TRUE(messages.shown.empty());
    }
}

}  // namespace
}  // namespace quillo
