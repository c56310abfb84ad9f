#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillo {

namespace {

int LockFd = -1;
pid_t LockOwner = 0;  // the process that took the lock; a forked child is not it

// ":0.1" and ":0" are the same X server: the screen number is cut off before
// the name is made safe for a file name.
std::string displayPart() {
    const char* env = std::getenv("DISPLAY");
    std::string display = env != nullptr ? env : "";
    const auto colon = display.rfind(':');
    if (colon != std::string::npos) {
        const auto dot = display.find('.', colon);
        if (dot != std::string::npos) display.erase(dot);
    }
    if (display.size() > 64) display.resize(64);
    if (display.empty()) return "none";
    for (char& c : display) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        if (!safe) c = '_';
    }
    return display;
}

std::string lockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    return "/tmp";
}

void closeLock() {
    if (LockFd >= 0) ::close(LockFd);  // never LOCK_UN: a forked child shares the lock
    LockFd = -1;
    LockOwner = 0;
}

}  // namespace

std::string singleInstanceLockPath() {
    std::string dir = lockDirectory();
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/quillo-" + std::to_string(getuid()) + "-" + displayPart() + ".lock";
}

bool acquireSingleInstance() {
    if (LockFd >= 0 && LockOwner == getpid()) return true;
    // A descriptor inherited through fork belongs to the parent's lock.
    closeLock();

    const std::string path = singleInstanceLockPath();
    // O_NOFOLLOW: a symlink planted at this name is refused, not followed.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return true;

    // Only a regular file of our own counts; a file another user put there
    // must not let that user keep us from starting.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        return true;
    }

    int r;
    do r = flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    LockFd = fd;
    LockOwner = getpid();
    return true;
}

void releaseSingleInstance() { closeLock(); }

}  // namespace quillo
