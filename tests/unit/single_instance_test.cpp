#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/single_instance.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// Each test gets its own runtime directory, data folder and display, so it
// meets neither a running program nor another test.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "quillo-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        fs::create_directory(dir_ / "run");
        fs::create_directory(dir_ / "data");
        fs::create_directory(dir_ / "other-data");
        previous_ = fs::current_path();
        fs::current_path(dir_ / "data");
        setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        setenv("TMPDIR", dir_.c_str(), 1);
        setenv("DISPLAY", ":0", 1);
    }
    void TearDown() override {
        releaseSingleInstance();
        fs::current_path(previous_);
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    struct Outcome {
        bool runs;
        std::string warning;  // what it said on standard error
    };

    // Asks from a second process, as a second copy of the program would,
    // optionally as another user.
    Outcome inChild(const std::function<bool()>& acquire, uid_t uid = 0) const {
        const fs::path err = dir_ / "stderr";
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || dup2(fd, 2) < 0) _exit(3);
            if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
            _exit(acquire() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the child could not run";
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text.str()};
    }
    Outcome acquiredInChild(const std::function<GuardLock()>& fallback = {}, uid_t uid = 0) const {
        return inChild([&] { return acquireSingleInstance(fallback); }, uid);
    }

    static void skipUnlessRoot() {
        if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    }

    fs::path dir_;
    fs::path previous_;
};

TEST_F(SingleInstance, LockFileIsNamedAfterUserAndDisplayInsideTheRuntimeDirectory) {
    struct Case {
        const char* display;
        const char* part;
    };
    const Case cases[] = {
        {":0", "_0"},
        {":0.1", "_0"},  // another screen of the same server
        {"localhost:10.0", "localhost_10"},
        {"../../etc/passwd:0", ".._.._etc_passwd_0"},
        {"a/b\nc d", "a_b_c_d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        setenv("DISPLAY", c.display, 1);
        const fs::path path = singleInstanceLockPath();
        EXPECT_EQ(path.parent_path(), dir_ / "run");
        EXPECT_EQ(path.filename().string(), "quillo-" + std::to_string(getuid()) + "-" + c.part + ".lock");
    }
}

TEST_F(SingleInstance, SecondCopyIsRefusedOnTheSameDisplayAndInTheSameFolder) {
    ASSERT_TRUE(acquireSingleInstance());
    EXPECT_TRUE(folderGuardHeld());
    EXPECT_FALSE(acquiredInChild().runs);

    // Another desktop of the same user, working in the same folder: the two
    // would alert the same events and write over each other's table.
    setenv("DISPLAY", ":1", 1);
    EXPECT_FALSE(acquiredInChild().runs);
    // Another desktop with a folder of its own runs.
    fs::current_path(dir_ / "other-data");
    EXPECT_TRUE(acquiredInChild().runs);
    fs::current_path(dir_ / "data");
    setenv("DISPLAY", ":0", 1);

    releaseSingleInstance();
    EXPECT_TRUE(acquiredInChild().runs);
    EXPECT_TRUE(acquireSingleInstance());
}

// A copy started without the runtime directory locks another file; the
// display's second guard still meets it.
TEST_F(SingleInstance, TheDisplaysSecondGuardIsAskedEvenWithTheLockFileHeld) {
    int asked = 0;
    ASSERT_TRUE(acquireSingleInstance([&] {
        ++asked;
        return GuardLock::Held;
    }));
    EXPECT_EQ(asked, 1);
    unsetenv("XDG_RUNTIME_DIR");
    fs::current_path(dir_ / "other-data");
    EXPECT_FALSE(acquiredInChild([] { return GuardLock::Taken; }).runs);
    EXPECT_TRUE(acquiredInChild([] { return GuardLock::Held; }).runs);
}

TEST_F(SingleInstance, LockEndsWithTheProcessThatHeldIt) {
    const pid_t pid = fork();
    if (pid == 0) {
        acquireSingleInstance();
        _exit(0);  // no release: the system lets go
    }
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(acquireSingleInstance());
}

TEST_F(SingleInstance, PlantedSymlinkIsNotFollowed) {
    const fs::path target = dir_ / "victim";
    fs::create_symlink(target, singleInstanceLockPath());
    EXPECT_TRUE(acquireSingleInstance());
    EXPECT_FALSE(fs::exists(target));

    std::ofstream(target) << "keep";
    releaseSingleInstance();
    EXPECT_TRUE(acquireSingleInstance());
    EXPECT_EQ(fs::file_size(target), 4u);
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the symlink's target was locked";
    ::close(fd);
}

// Where the display's lock file cannot be used, the second guard decides;
// without one the copy runs and says so.
TEST_F(SingleInstance, UnusableDisplayLockFallsBackToTheSecondGuard) {
    struct Case {
        const char* shows;
        std::function<void(const fs::path& dir)> spoil;
    };
    const Case cases[] = {
        {"a symlink planted at the lock path",
         [](const fs::path& dir) { fs::create_symlink(dir / "elsewhere", singleInstanceLockPath()); }},
        {"a lock file of another user",
         [](const fs::path&) {
             std::ofstream{singleInstanceLockPath()};
             ASSERT_EQ(chown(singleInstanceLockPath().c_str(), Nobody, Nobody), 0);
         }},
        {"no runtime directory, and the fallback file made before by another user",
         [](const fs::path&) {
             unsetenv("XDG_RUNTIME_DIR");
             std::ofstream{singleInstanceLockPath()};
             ASSERT_EQ(chown(singleInstanceLockPath().c_str(), Nobody, Nobody), 0);
         }},
        {"a runtime directory that does not exist",
         [](const fs::path& dir) { setenv("XDG_RUNTIME_DIR", (dir / "gone").c_str(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        TearDown();
        SetUp();
        c.spoil(dir_);
        int asked = 0;
        ASSERT_TRUE(acquireSingleInstance([&] {
            ++asked;
            return GuardLock::Held;
        }));
        EXPECT_EQ(asked, 1);
        // The second copy is kept out by the second guard; the folder's
        // guard is held by the first, so it is let go of for this check.
        EXPECT_FALSE(acquiredInChild([] { return GuardLock::Taken; }).runs);
        releaseSingleInstance();
        const Outcome held = acquiredInChild([] { return GuardLock::Held; });
        EXPECT_TRUE(held.runs);
        EXPECT_EQ(held.warning, "");
        const Outcome unguarded = acquiredInChild([] { return GuardLock::Unusable; });
        EXPECT_TRUE(unguarded.runs);
        EXPECT_NE(unguarded.warning.find("without a guard against a second copy on this display"), std::string::npos)
            << unguarded.warning;
    }
}

TEST_F(SingleInstance, RootOwnedRuntimeDirectoryOfAnOrdinaryUserFallsBack) {
    skipUnlessRoot();
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "data", fs::perms::all);
    fs::permissions(dir_ / "run", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    EXPECT_FALSE(acquiredInChild([] { return GuardLock::Taken; }, Nobody).runs);
    EXPECT_TRUE(acquiredInChild([] { return GuardLock::Held; }, Nobody).runs);
}

// A folder that refuses new files gets a lock named after it in the runtime
// directory; a copy of another user still honours a lock file in a folder
// they share.
TEST_F(SingleInstance, FolderGuardWithoutALockFileAndInASharedFolder) {
    skipUnlessRoot();
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "run", fs::perms::all);
    // The data folder stays root's, 0755: no new file for nobody in it.
    const fs::path run = dir_ / "run" / "nobody";
    fs::create_directory(run);
    ASSERT_EQ(chown(run.c_str(), Nobody, Nobody), 0);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);

    const auto firstAndSecond = [&](const char* secondDisplay) {
        return inChild([&] {
            if (!acquireSingleInstance()) return false;
            setenv("DISPLAY", secondDisplay, 1);
            // A grandchild: the second copy, while the first holds its guards.
            const pid_t pid = fork();
            if (pid == 0) _exit(acquireSingleInstance() ? 0 : 1);
            int status = 0;
            waitpid(pid, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 1;  // refused
        }, Nobody);
    };
    const Outcome ownFolderLock = firstAndSecond(":1");
    EXPECT_TRUE(ownFolderLock.runs) << "a second copy on another display in the same folder ran";
    EXPECT_EQ(ownFolderLock.warning, "");
    EXPECT_FALSE(fs::exists(FolderLockName));

    // The folder's own lock file, taken by one user, keeps another out.
    ASSERT_TRUE(acquireSingleInstance());
    EXPECT_TRUE(fs::exists(FolderLockName));
    setenv("DISPLAY", ":1", 1);
    EXPECT_FALSE(acquiredInChild({}, Nobody).runs);
}

}  // namespace
}  // namespace quillo
