#include "platform/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "core/codepage.h"
#include "core/settings.h"

namespace quillo {

namespace {

// Waits for the one child so that it does not stay behind as a zombie.
void reapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until we end.
    }
}

class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0;
        if (!ok_) return;
        actionsMade_ = true;
        ok_ = posix_spawnattr_init(&attr_) == 0;
        if (!ok_) return;
        attrMade_ = true;

        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        ok_ = posix_spawnattr_setflags(&attr_, flags) == 0 &&
              posix_spawnattr_setsigmask(&attr_, &none) == 0 && posix_spawnattr_setsigdefault(&attr_, &all) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
              // Whatever descriptor of ours lacks close-on-exec stays with us.
              posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
    }
    ~SpawnSetup() {
        if (attrMade_) posix_spawnattr_destroy(&attr_);
        if (actionsMade_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
    bool actionsMade_ = false;
    bool attrMade_ = false;
    bool ok_ = false;
};

}  // namespace

bool ProgramLauncher::startProgram(const std::string& program, std::string& error) {
    const std::string name = cp850ToUtf8(program);
    SpawnSetup setup;
    if (!setup.ok()) {
        error = "cannot prepare the program start";
        return false;
    }
    // The name is the whole command: argv holds it alone and no shell sees it.
    char* const argv[] = {const_cast<char*>(name.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, name.c_str(), setup.actions(), setup.attr(), argv, environ);
    if (rc != 0) {
        // The C library has collected a child whose exec failed.
        error = std::system_category().message(rc);
        return false;
    }
    reapInBackground(pid);
    error.clear();
    return true;
}

void launchProgramInBackground(const std::string& program, std::function<void(MessageBoxTexts box)> reportFailure) {
    // Read here, on the caller's thread: the settings belong to the main thread.
    const int language = AppSettings.language;
    try {
        std::thread([program, language, report = reportFailure] {
            std::string error;
            if (!ProgramLauncher::startProgram(program, error) && report)
                report(programStartFailureBox(program, language));
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the attempt: it counts as a failed start.
        if (reportFailure) reportFailure(programStartFailureBox(program, language));
    }
}

}  // namespace quillo
