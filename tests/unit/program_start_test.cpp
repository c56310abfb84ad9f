/*
 * Checks that a program started from a text runs detached from the test process, that the text is
 * taken as one program name, and that a failure in the background reaches a callback as a message.
 * The fixture puts its work directory at the front of PATH and writes scripts there. A started
 * probe script reports its own state to a file, which the test waits for and reads back as
 * key=value facts. PATH belongs to the whole process, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings.h"
#include "platform/program_start.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The number has to be free in the test process, which the test asserts, and it is written into
// the probe script so that the child looks for the same descriptor.
constexpr int LeakedFd = 57;

// Waits (within a generous bound, for slow machines) until `done` holds.
template <typename Predicate>
bool eventually(Predicate done) {
    // The steady clock keeps the bound at 20 seconds even if the system time is changed meanwhile.
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return done();
}

// The search goes on behind the inserted text, so a replacement that contains the search text is
// not replaced again without end. The search text must not be empty, since it would then match at
// every position and the loop would never finish.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Reads "key=value" lines.
std::map<std::string, std::string> readFacts(const fs::path& path) {
    std::map<std::string, std::string> facts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        // Only the first "=" splits the line, so a value may contain more of them; lines without
        // one are skipped.
        if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return facts;
}

class ProgramStart : public test::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        const char* path = std::getenv("PATH");
        // A copy is kept because the pointer from getenv may no longer be valid after setenv.
        // Null, for an unset PATH, must not reach the string.
        oldPath_ = path != nullptr ? path : "";
        setenv("PATH", (dir().string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        WorkDirTest::TearDown();
    }

    void writeExecutable(const std::string& name, const std::string& content) {
        const fs::path path = dir() / name;
        // The temporary stream closes the file at the end of this statement. A file still open for
        // writing could not be executed.
        std::ofstream(path) << content;
        fs::permissions(path, fs::perms::owner_all);
    }

    // A script that reports what it was given to `<name>.out` (absolute path),
    // written whole with a rename so the test never reads half of it. The
    // facts are taken before any redirection of the script's own output.
    void writeProbe(const std::string& name) {
        // The raw string has to begin with "#!" at once, as the kernel looks for it in the first
        // two bytes. The session id is taken as the sixth field of stat, split at spaces, so a
        // probe's name must not contain a space.
        std::string script = R"(#!/bin/sh
args=$#
in=$(readlink /proc/$$/fd/0)
out=$(readlink /proc/$$/fd/1)
err=$(readlink /proc/$$/fd/2)
sid=$(cut -d' ' -f6 /proc/$$/stat)
blk=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status)
ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)
if [ -e /proc/$$/fd/LEAKED ]; then leak=yes; else leak=no; fi
{
    echo "args=$args"; echo "stdin=$in"; echo "stdout=$out"; echo "stderr=$err"
    echo "pid=$$"; echo "sid=$sid"; echo "blk=$blk"; echo "ign=$ign"; echo "leak=$leak"
} > 'OUT.tmp'
mv 'OUT.tmp' 'OUT'
)";
        replaceAll(script, "LEAKED", std::to_string(LeakedFd));
        // The replacement is case-sensitive, so the script's own variable "out" stays as it is.
        replaceAll(script, "OUT", (dir() / (name + ".out")).string());
        writeExecutable(name, script);
    }

private:
    std::string oldPath_;
};

TEST_F(ProgramStart, StartsTheNamedProgramDetachedFromUs) {
    writeProbe("quillo-probe");
    writeProbe("Z\xc3\xbcrich-probe");  // UTF-8 on disk

    // What the child must not inherit: a descriptor without close-on-exec, a
    // blocked signal, an ignored signal.
    const int opened = ::open("/dev/null", O_RDONLY);
    // F_DUPFD takes the lowest free descriptor from LeakedFd upwards, and the copy is made without
    // close-on-exec, so a plain exec would pass it on.
    const int leaked = fcntl(opened, F_DUPFD, LeakedFd);
    ::close(opened);
    ASSERT_EQ(leaked, LeakedFd);
    sigset_t usr1, previousMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previousMask);
    const auto previousPipe = signal(SIGPIPE, SIG_IGN);

    struct Case {
        const char* shows;
        std::string text;
        std::string probe;
    };
    const Case cases[] = {
        {"an absolute path", (dir() / "quillo-probe").string(), "quillo-probe"},
        {"a bare name, found along PATH", "quillo-probe", "quillo-probe"},
        {"a code page 850 text, found under its UTF-8 name", "Z\x81rich-probe", "Z\xc3\xbcrich-probe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const fs::path out = dir() / (c.probe + ".out");
        // Two cases use the same probe. An old report left in place would end the wait at once and
        // its facts would be checked in place of the new ones.
        fs::remove(out);
        // The text is not empty beforehand, so the check below shows that a successful start
        // clears it.
        std::string error = "untouched";
        ASSERT_TRUE(ProgramLauncher::startProgram(c.text, error));
        EXPECT_EQ(error, "");
        ASSERT_TRUE(eventually([&] { return fs::exists(out); }));

        auto facts = readFacts(out);
        EXPECT_EQ(facts["args"], "0");
        EXPECT_EQ(facts["stdin"], "/dev/null");
        EXPECT_EQ(facts["stdout"], "/dev/null");
        EXPECT_EQ(facts["stderr"], "/dev/null");
        EXPECT_EQ(facts["sid"], facts["pid"]) << "not the leader of a session of its own";
        EXPECT_EQ(facts["blk"], "0000000000000000");
        // Signal n is bit n - 1. The C library's spawn always leaves its two
        // internal signals (32, 33) ignored; a program's C library takes them
        // over when it starts.
        const unsigned long long internalSignals = 3ULL << 31;
        // Any other bit means an ignored signal was inherited: SIGPIPE, signal 13, would show up
        // as bit 12, or 0x1000.
        EXPECT_EQ(std::stoull(facts["ign"], nullptr, 16) & ~internalSignals, 0u) << facts["ign"];
        EXPECT_EQ(facts["leak"], "no");

        // Collected once it ends: gone from /proc, not left as a zombie.
        const fs::path proc = "/proc/" + facts["pid"];
        EXPECT_TRUE(eventually([&] { return !fs::exists(proc); })) << "the child was not collected";
    }

    // Both settings outlast the test if left alone, so they are put back for whatever runs next in
    // this process.
    signal(SIGPIPE, previousPipe);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::close(leaked);
}

TEST_F(ProgramStart, TextIsOneProgramNameAndNeverACommandLine) {
    // Executable, but no interpreter line: a shell would run it, exec does not.
    writeExecutable("no-interpreter", "touch marker\n");
    writeExecutable("not-executable", "#!/bin/sh\ntouch marker\n");
    // The script itself could run; only the missing execute permission makes its start fail.
    fs::permissions(dir() / "not-executable", fs::perms::owner_read | fs::perms::owner_write);

    // A shell would run touch for the first five texts. Taken as a program name, none of them
    // exists, so they must fail just as the missing program and the empty text do.
    const char* texts[] = {
        "x; touch marker",     "touch marker",  "$(touch marker)",  "`touch marker`",
        "sh -c 'touch marker'", "no-interpreter", "not-executable",  "quillo-no-such-program",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ProgramLauncher::startProgram(text, error));
        EXPECT_NE(error, "");
        EXPECT_FALSE(fs::exists(dir() / "marker"));
    }
}

TEST_F(ProgramStart, FailureInTheBackgroundIsReportedInTheLanguageSet) {
    struct Case {
        int language;
        const char* message;
    };
    const Case cases[] = {
        {0, "FEHLER / ERROR: Kann Z\xc3\xbcrich-fehlt nicht starten!"},
        {1, "FEHLER / ERROR: Can't start Z\xc3\xbcrich-fehlt!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppSettings.language = static_cast<std::uint16_t>(c.language);
        // The callback shares ownership of the promise, so a report that arrives after the wait
        // below has given up still finds it alive.
        auto reported = std::make_shared<std::promise<std::string>>();
        auto future = reported->get_future();
        // The name is passed in code page 850, where \x81 is ü, and the message has to show it in
        // UTF-8.
        launchProgramInBackground("Z\x81rich-fehlt", [reported](MessageBoxTexts box) {
            reported->set_value(box.title + ": " + box.text);
        });
        // The bounded wait turns a report that never comes into a failure; calling get directly
        // would hang.
        ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(future.get(), c.message);
    }
}

}  // namespace
}  // namespace quillo
