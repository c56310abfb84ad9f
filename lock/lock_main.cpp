// quillo-lock: the screen saver's lock, a process of its own so that nothing
// the program or its animations do can uncover the screen. The program
// starts it for every saver, with the channel on a file descriptor:
//
//   quillo-lock --fd N --language 0|1 [--desktop]
//
// It covers every monitor, grabs the keyboard and the pointer, takes the
// password and checks it, and ends when the saver is over; the lines of the
// channel are described in lock_rules.h.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/password.h"
#include "core/settings.h"
#include "lock/lock_rules.h"
#include "lock/x11_cover.h"

using namespace quillo;
using namespace quillo::lock;

namespace {

// How often the cover's place on top, its map state and the grabs are
// looked at besides the events that tell of a change.
constexpr int CheckIntervalMs = 100;
// How long a desktop saver's cover waits for the program's picture.
constexpr std::int64_t PictureWaitMs = 2000;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The channel: lines in, lines out.
class Channel {
public:
    explicit Channel(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void send(std::string_view line) {
        if (fd_ < 0) return;
        std::string out(line);
        out += '\n';
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fd_, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd p{fd_, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            if (n <= 0) return;  // the program is gone
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads what there is; false once the program has closed its end.
    bool read() {
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, static_cast<std::size_t>(n));
                if (pending_.size() > 4096) pending_.clear();  // no line is that long
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            return false;
        }
    }
    bool nextLine(std::string& line) {
        const std::size_t end = pending_.find('\n');
        if (end == std::string::npos) return false;
        line.assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::string pending_;
};

// The first line: the stored password or none, within a few seconds.
std::optional<PasswordLine> readPasswordLine(Channel& channel) {
    const std::int64_t deadline = nowMs() + 5000;
    std::string line;
    while (!channel.nextLine(line)) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) return std::nullopt;
        pollfd p{channel.fd(), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return std::nullopt;
        if (!channel.read()) {
            if (!channel.nextLine(line)) return std::nullopt;
            break;
        }
    }
    return parsePasswordLine(line);
}

// The check runs on a thread of its own, so the lock keeps the cover on top
// while the digest is computed; its answer comes through a pipe.
class Check {
public:
    Check() {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~Check() {
        if (thread_.joinable()) thread_.join();
    }
    int fd() const { return pipe_[0]; }
    bool start(const Settings& settings, std::string_view entry) {
        if (pipe_[0] < 0 || thread_.joinable()) return false;
        text_.assign(entry);
        thread_ = std::thread([this, settings] {
            const char answer = passwordMatches(settings, text_.view()) ? 1 : 0;
            text_.clear();
            [[maybe_unused]] const ssize_t n = write(pipe_[1], &answer, 1);
        });
        return true;
    }
    // The answer, once there.
    std::optional<bool> answer() {
        char got = 0;
        if (::read(pipe_[0], &got, 1) != 1) return std::nullopt;
        thread_.join();
        return got == 1;
    }

private:
    int pipe_[2];
    std::thread thread_;
    SecretText text_;
};

int argumentAfter(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing of the entry in a core file or for a debugger of the same user;
    // the terminal the program was started from cannot end the lock.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);

    const int fd = argumentAfter(argc, argv, "--fd", -1);
    const int language = argumentAfter(argc, argv, "--language", 0) == 1 ? 1 : 0;
    const bool desktop = hasArgument(argc, argv, "--desktop");
    if (fd < 0 || fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        std::fprintf(stderr, "usage: quillo-lock --fd N --language 0|1 [--desktop] (started by quillo)\n");
        return 2;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    Channel channel(fd);
    const std::optional<PasswordLine> password = readPasswordLine(channel);
    if (!password) {
        std::fprintf(stderr, "Quillo!: the screen lock got no password line from the program\n");
        return 2;
    }
    Settings settings;
    settings.passwordEnabled = password->none ? 0 : 1;
    std::memcpy(settings.password.data(), password->stored.bytes, settings.password.size());

    Course course(!password->none);
    Check check;
    X11Cover x;
    bool ending = false;
    std::optional<bool> answerHere;

    const auto act = [&](Act a) {
        switch (a) {
        case Act::Nothing: break;
        case Act::OpenPrompt:
            x.showPrompt(course.entry().characters());
            channel.send("prompt");
            break;
        case Act::Redraw: x.showPrompt(course.entry().characters()); break;
        case Act::Check:
            // Without a thread the answer is computed here, and handled next.
            if (!check.start(settings, course.entry().view()))
                answerHere = passwordMatches(settings, course.entry().view());
            course.wipeEntry();
            break;
        case Act::ClosePrompt:
            x.hidePanel();
            channel.send("resume");
            break;
        case Act::End: ending = true; break;
        }
    };

    X11Cover::Handlers on;
    on.key = [&](const KeyPress& key) { act(course.key(key, x.locked(), nowMs())); };
    on.movement = [&] { act(course.movement(x.locked(), nowMs())); };
    std::int64_t shownAt = -1;
    on.shown = [&] {
        shownAt = nowMs();
        channel.send("ready " + std::to_string(x.stage()));
    };
    on.grabs = [&](bool held) {
        if (!held) return;
        channel.send("locked");
        if (course.phase() == Phase::Prompt || course.phase() == Phase::Checking) {
            x.showPrompt(course.entry().characters());
        } else {
            x.hidePanel();
        }
    };
    // A lock that cannot cover the screen says nothing more: the program
    // takes its silent end for what it is.
    if (!x.open(desktop, language, on)) return 1;

    std::int64_t nextCheck = nowMs() + CheckIntervalMs;
    while (!ending) {
        x.drain();
        if (ending) break;
        if (x.broken()) {
            std::fprintf(stderr, "Quillo!: the screen lock lost its display\n");
            return 1;
        }
        const std::int64_t now = nowMs();
        course.tick(now);
        // A desktop saver's cover shows the screen only until the program's
        // picture is in; one that does not come in time leaves it black.
        if (desktop && shownAt >= 0 && !x.hasPicture() && now - shownAt > PictureWaitMs) {
            x.blackStage();
            shownAt = -1;
        }
        if (now >= nextCheck) {
            x.check();
            nextCheck = now + CheckIntervalMs;
            continue;  // what the check read is handled first
        }
        pollfd fds[3] = {{x.fd(), POLLIN, 0}, {channel.fd(), POLLIN, 0}, {check.fd(), POLLIN, 0}};
        const int ready = poll(fds, 3, static_cast<int>(nextCheck - now));
        if (ready < 0 && errno != EINTR) break;
        if (channel.open() && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const bool open = channel.read();
            std::string line;
            while (channel.nextLine(line)) {
                // Without a password the program may end the saver: its
                // monitor saw input, or the program ends. With one, only the
                // password does.
                if ((line == "activity" || line == "quit") && password->none) ending = true;
            }
            if (!open) {
                // The program has gone (crashed, killed, or ended): the cover
                // stays, black where its picture was, until the saver is over.
                channel.close();
                x.blackStage();
            }
        }
        if (answerHere) {
            const bool matches = *answerHere;
            answerHere.reset();
            act(course.checked(matches, nowMs()));
        }
        if ((fds[2].revents & POLLIN) != 0) {
            if (const std::optional<bool> matches = check.answer()) act(course.checked(*matches, nowMs()));
        }
    }
    x.finish();
    channel.send("end");
    channel.close();
    return 0;
}
