#include "platform/lock_process.h"

#include "core/module_loader.h"
#include "lock/lock_rules.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace quillo {

namespace {

LockStarter& starter() {
    static LockStarter s;
    return s;
}

// The lock beside the program's own file.
std::string lockProgram() {
    const std::string folder = programFolder();
    return folder.empty() ? std::string() : folder + "/quillo-lock";
}

class ProcessLink final : public LockLink {
public:
    ProcessLink(int fd, pid_t pid) : fd_(fd), pid_(pid), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readLines(); });
    }
    ~ProcessLink() override {
        notifier_.setEnabled(false);
        close(fd_);
        reap();
    }
    void tell(const char* line) override {
        std::string out = line;
        out += '\n';
        // A lock that no longer reads (it hangs, it is gone) costs no wait.
        [[maybe_unused]] const ssize_t n = send(fd_, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }

private:
    void readLines() {
        char buffer[256];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            notifier_.setEnabled(false);
            if (!ended_) emit died();
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.rfind("ready ", 0) == 0) {
                emit ready(static_cast<quintptr>(std::strtoull(line.c_str() + 6, nullptr, 10)));
            } else if (line == "locked") {
                emit locked();
            } else if (line == "prompt") {
                emit prompt();
            } else if (line == "resume") {
                emit resume();
            } else if (line == "end") {
                ended_ = true;
                emit ended();
                return;  // the receiver may have gone
            }
        }
    }
    void reap() {
        if (pid_ <= 0) return;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        try {
            std::thread([pid = pid_] {
                while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
        }
    }

    int fd_;
    pid_t pid_;
    QSocketNotifier notifier_;
    std::string pending_;
    bool ended_ = false;
};

std::unique_ptr<LockLink> startProcess(const LockStart& start) {
    const std::string program = lockProgram();
    int ends[2];
    if (program.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        std::fprintf(stderr, "Quillo!: the screen lock cannot be started: %s\n", std::strerror(errno));
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The lock's end of the channel is its descriptor 3; it runs in a session
    // of its own (no terminal's signal reaches it) with every signal at its
    // default and none blocked.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string language = std::to_string(start.language);
    const char* argv[] = {program.c_str(), "--fd", "3", "--language", language.c_str(),
                          start.desktop ? "--desktop" : nullptr, nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(ends[1]);
    if (failed != 0) {
        std::fprintf(stderr, "Quillo!: the screen lock %s cannot be started: %s\n", program.c_str(),
                     std::strerror(failed));
        close(ends[0]);
        return nullptr;
    }
    auto link = std::make_unique<ProcessLink>(ends[0], pid);
    // The stored form only, never the clear text.
    const std::string first =
        start.password ? lock::passwordLine(start.stored.data(), start.stored.size()) : std::string("nopassword");
    link->tell(first.c_str());
    return link;
}

}  // namespace

std::unique_ptr<LockLink> startLock(const LockStart& start) {
    if (starter()) return starter()(start);
    return startProcess(start);
}

void setLockStarter(LockStarter s) { starter() = std::move(s); }

}  // namespace quillo
