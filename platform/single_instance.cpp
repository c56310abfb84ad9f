#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quillo {

namespace {

struct Lock {
    int fd = -1;
    pid_t owner = 0;  // the process that took the lock; a forked child is not it
};

Lock DisplayLock;
Lock FolderLock;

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
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* dir = std::getenv(name);
        if (dir != nullptr && dir[0] == '/') {
            std::string d = dir;
            while (d.size() > 1 && d.back() == '/') d.pop_back();
            return d;
        }
    }
    return "/tmp";
}

std::string runtimeLockPath(const std::string& what) {
    return lockDirectory() + "/quillo-" + std::to_string(getuid()) + "-" + what + ".lock";
}

void closeLock(Lock& lock) {
    if (lock.fd >= 0) ::close(lock.fd);  // never LOCK_UN: a forked child shares the lock
    lock = Lock{};
}

int tryFlock(int fd) {
    int r;
    do r = flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

// Locks the file at `path`. O_NOFOLLOW: a symlink planted at the name is
// refused, not followed. With `ownOnly`, a file of another user counts as
// unusable: it must not let that user keep us from starting. `why` tells
// what made the file unusable.
GuardLock lockFile(const std::string& path, bool ownOnly, Lock& lock, std::string& why) {
    // A shared folder's lock must be readable, and so lockable, by the others.
    const mode_t mode = ownOnly ? 0600 : 0644;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    // Another user's lock in a shared folder can still be locked for reading.
    if (fd < 0 && !ownOnly && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return GuardLock::Unusable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (ownOnly && st.st_uid != getuid())) {
        ::close(fd);
        why = path + ": not a file of this user";
        return GuardLock::Unusable;
    }
    const int error = tryFlock(fd);
    if (error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK) return GuardLock::Taken;
        why = path + ": " + std::strerror(error);
        return GuardLock::Unusable;
    }
    lock.fd = fd;
    lock.owner = getpid();
    return GuardLock::Held;
}

void warnUnguarded(const char* what, const std::string& why) {
    std::fprintf(stderr, "Quillo!: warning: running without a guard against a second copy %s (%s)\n", what,
                 why.c_str());
}

// The lock file and the display's own guard: a copy is refused when either
// is taken, so copies whose environments name different lock files (one
// started without XDG_RUNTIME_DIR) still meet at the display.
GuardLock guardDisplay(const std::function<GuardLock()>& displayGuard) {
    std::string why;
    const GuardLock file = lockFile(singleInstanceLockPath(), true, DisplayLock, why);
    if (file == GuardLock::Taken) return file;
    const GuardLock second = displayGuard ? displayGuard() : GuardLock::Unusable;
    if (second == GuardLock::Taken) return second;
    if (file == GuardLock::Held || second == GuardLock::Held) return GuardLock::Held;
    warnUnguarded("on this display", why + (displayGuard ? "; no display selection either" : ""));
    return GuardLock::Unusable;
}

GuardLock guardFolder(bool warn = true) {
    std::string why;
    GuardLock result = lockFile(FolderLockName, false, FolderLock, why);
    if (result != GuardLock::Unusable) return result;
    // A folder that takes no lock file: a lock named after the folder itself
    // still keeps out this user's copies on other displays.
    struct stat st {};
    if (stat(".", &st) == 0) {
        std::string fallbackWhy;
        result = lockFile(runtimeLockPath("folder-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino)),
                          true, FolderLock, fallbackWhy);
        if (result != GuardLock::Unusable) return result;
        why += "; " + fallbackWhy;
    }
    if (warn) warnUnguarded("in this folder", why);
    return GuardLock::Unusable;
}

}  // namespace

std::string singleInstanceLockPath() { return runtimeLockPath(displayPart()); }

bool acquireSingleInstance(const std::function<GuardLock()>& displayGuard) {
    if (DisplayLock.owner == getpid() && FolderLock.owner == getpid()) return true;
    // Descriptors inherited through fork belong to the parent's locks.
    releaseSingleInstance();
    if (guardDisplay(displayGuard) == GuardLock::Taken || guardFolder() == GuardLock::Taken) {
        releaseSingleInstance();
        return false;
    }
    return true;
}

bool folderGuardHeld() { return FolderLock.fd >= 0 && FolderLock.owner == getpid(); }

GuardLock acquireFolderGuard() {
    if (folderGuardHeld()) return GuardLock::Held;
    closeLock(FolderLock);  // inherited through fork: the parent's
    return guardFolder(false);
}

void releaseSingleInstance() {
    closeLock(DisplayLock);
    closeLock(FolderLock);
}

}  // namespace quillo
