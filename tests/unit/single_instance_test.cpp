#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/single_instance.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own runtime directory and display, so it meets neither
// a running program nor another test.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "quillo-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("DISPLAY", ":0", 1);
    }
    void TearDown() override {
        releaseSingleInstance();
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Asks from a second process, as a second copy of the program would.
    static bool acquiredInChild() {
        const pid_t pid = fork();
        if (pid == 0) _exit(acquireSingleInstance() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path dir_;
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
        EXPECT_EQ(path.parent_path(), dir_);
        EXPECT_EQ(path.filename().string(), "quillo-" + std::to_string(getuid()) + "-" + c.part + ".lock");
    }
}

TEST_F(SingleInstance, SecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
    ASSERT_TRUE(acquireSingleInstance());
    EXPECT_FALSE(acquiredInChild());

    setenv("DISPLAY", ":1", 1);  // another desktop of the same user
    EXPECT_TRUE(acquiredInChild());
    setenv("DISPLAY", ":0", 1);

    releaseSingleInstance();
    EXPECT_TRUE(acquiredInChild());
    EXPECT_TRUE(acquireSingleInstance());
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
    EXPECT_TRUE(acquireSingleInstance());  // runs, unguarded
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

}  // namespace
}  // namespace quillo
