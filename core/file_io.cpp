/*
 * Finds, reads and replaces files on POSIX descriptors. Descriptors travel in move-only handles,
 * so the early returns below close what they opened. The record reader fixes its record count when
 * it is built and then refills a buffer batch by batch. A replacement first resolves the target
 * through links, then tries a rename of a staged file, then of a fresh file beside the target, and
 * last an overwrite in place. A later way runs when the earlier ones failed or when a rename would
 * change what the target is.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace quillo {

namespace {

std::optional<std::string> workingDirectory() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return std::nullopt;
    return std::string(buf);
}

// stat follows links, so a link to a regular file counts, while a directory, a device or a missing
// path does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives a directory that can be opened for any spelling: "notes" gives ".", "/notes" gives "/" and
// "/a/notes" gives "/a". The slash at position 0 needs its own case because cutting before it
// would leave an empty string.
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates a new, empty file with a name no one else uses in `dir`.
FileHandle createUniqueFile(const std::string& dir, std::string& name) {
    // Another round is worth trying only when the name was taken; any other error, such as a
    // folder that refuses new files, would come back each time and ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t r = 0;
        // If the kernel gives no random bytes, process id and attempt number are mixed instead, so
        // repeated attempts still try different names.
        if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
            r = static_cast<std::uint32_t>(getpid()) * 2654435761U + static_cast<std::uint32_t>(attempt);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", r);
        name = dir + "/" + ReplacementFilePrefix + suffix;
        // O_EXCL makes the existence check and the creation one step: a file or link that already
        // has this name gives EEXIST and is never opened.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FileHandle(fd);
        if (errno != EEXIST) break;
    }
    name.clear();
    return FileHandle();
}

// A rename changes the directory, so the directory itself is flushed to make the new name last
// through a crash. The result is not reported, because by then the replacement has already taken
// place.
void syncDirectory(const std::string& dir) {
    FileHandle d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d) fsync(d.fd());
}

}  // namespace

std::optional<std::string> lookUpFile(const char* name) {
    const auto cwd = workingDirectory();
    if (!cwd) return std::nullopt;
    // In the root directory the base is empty, so the path becomes "/name" and not "//name".
    const std::string base = *cwd == "/" ? std::string() : *cwd;
    for (const std::string& candidate : {base + "/" + name, base + "/PATH/" + name}) {
        if (isRegularFile(candidate)) {
            // A regular file whose path is too long ends the search at once; the second candidate
            // is not tried in its place.
            if (candidate.size() > MaxPathLength) return std::nullopt;
            return candidate;
        }
    }
    return std::nullopt;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Moving a handle onto itself must leave it open, so the check comes before close(). Otherwise
    // the descriptor held so far is closed before the new one is taken.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

// Hands ownership to the caller: the handle is empty afterwards and its destructor closes nothing.
int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileHandle::close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // The descriptor is forgotten even when closing failed. A second close could hit an unrelated
    // file that has been given the same number since. Closing an empty handle counts as success.
    fd_ = -1;
    return rc == 0;
}

FileHandle openForReading(const std::string& path) {
    return FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::int64_t fileSize(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal that arrives before anything was written is no failure; the same piece is
            // tried again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite takes its position from the argument and leaves the file position alone, so
        // earlier reads on the same descriptor do not matter.
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without progress the loop would never end, so a write of zero bytes counts as a failure.
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t size) {
    // The buffer has the full requested size from the start and is cut to the bytes really read at
    // the end, so `size` also decides how much memory is taken.
    std::vector<std::uint8_t> out(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
}

RecordReader::RecordReader(int fd) : fd_(fd) {
    const std::int64_t size = fileSize(fd);
    if (size < 0) {
        failed_ = true;
        return;
    }
    // Integer division drops a remainder: a file of three records and a few bytes more counts
    // three.
    count_ = size / static_cast<std::int64_t>(RecordSize);
    // The descriptor may have been read before, so reading starts again at the first byte. One
    // that cannot seek, such as a pipe, marks the reader as failed.
    if (lseek(fd, 0, SEEK_SET) < 0) failed_ = true;
}

bool RecordReader::refill() {
    constexpr std::int64_t BatchRecords = 512;
    // Asks for 512 records or for what is left of the count, whichever is less: with 1000 records
    // the batches are 512 and 488. Records appended after construction are not delivered.
    const std::int64_t want = std::min(BatchRecords, count_ - delivered_);
    if (want <= 0) return false;
    buffer_.resize(static_cast<std::size_t>(want) * RecordSize);
    std::size_t got = 0;
    while (got < buffer_.size()) {
        const ssize_t n = ::read(fd_, buffer_.data() + got, buffer_.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both stop the filling here. Whole records read before that
        // are still handed out; the failure shows when a refill brings less than one record.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < RecordSize) {  // a read error, or the file shrank meanwhile
        failed_ = true;
        return false;
    }
    // Cuts the buffer to whole records, so next() never decodes past its end.
    buffer_.resize(got / RecordSize * RecordSize);
    pos_ = 0;
    return true;
}

bool RecordReader::next(EventRecord& record) {
    // A failure is lasting: once failed_ is set, further calls return false without reading. A
    // caller tells the end from an error by failed().
    if (failed_ || delivered_ >= count_) return false;
    if (pos_ >= buffer_.size() && !refill()) return false;
    record = decodeRecord(buffer_.data() + pos_);
    pos_ += RecordSize;
    ++delivered_;
    return true;
}

namespace {

// The file a replacement goes to, with links resolved.
struct ReplaceTarget {
    std::string path;
    bool exists = false;
    struct stat st {};
};

ReplaceTarget resolveTarget(const std::string& target) {
    ReplaceTarget t;
    t.path = target;
    // stat looks at the file behind a link. A link whose file is missing therefore counts as not
    // existing, and the path stays that of the link.
    t.exists = stat(target.c_str(), &t.st) == 0;
    // Write through a link to the file it names, so the link stays a link.
    if (t.exists) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            t.path = real;
            std::free(real);
        }
    }
    return t;
}

// A new file renamed over the target would be another file: its other links
// would keep the old content, and its owner and ACL would be lost.
bool renameKeepsIdentity(const ReplaceTarget& t) {
    if (!t.exists) return true;
    if (t.st.st_nlink > 1 || t.st.st_uid != geteuid()) return false;
    // With a size of 0 the call copies nothing and just asks whether the attribute is there. A
    // negative result, no ACL or a file system without them, leaves the rename allowed.
    return getxattr(t.path.c_str(), "system.posix_acl_access", nullptr, 0) < 0;
}

// Puts `content` into the new file `file`, named `name`, gives it the
// target's mode and group, flushes it and renames it over the target.
bool installByRename(FileHandle& file, const std::string& name, const ReplaceTarget& t,
                     std::span<const std::uint8_t> content) {
    bool ok = writeAll(file.fd(), content);
    if (ok && t.exists) {
        struct stat own {};
        // The mask keeps the permission bits and drops the file type. The group is changed only
        // when it differs, and an owner of -1 means unchanged. If either step fails, nothing is
        // renamed and the caller goes on to its next way.
        ok = fchmod(file.fd(), t.st.st_mode & 07777) == 0 && fstat(file.fd(), &own) == 0 &&
             (own.st_gid == t.st.st_gid || fchown(file.fd(), static_cast<uid_t>(-1), t.st.st_gid) == 0);
    }
    // The content must be on disk before the rename, or a crash could leave the target's name on
    // an empty or partial file.
    ok = ok && fsync(file.fd()) == 0;
    // close() stands on the left so that it runs even when an earlier step failed; its own error
    // also prevents the rename.
    ok = file.close() && ok;
    return ok && ::rename(name.c_str(), t.path.c_str()) == 0;
}

// Overwrites the target where it stands. What it held is read first, so that
// a failed write can put it back.
bool writeInPlace(const ReplaceTarget& t, std::span<const std::uint8_t> content) {
    FileHandle file(::open(t.path.c_str(), O_RDWR | O_CLOEXEC));
    std::optional<std::vector<std::uint8_t>> old;
    if (file) {
        old = readUpTo(file.fd(), static_cast<std::size_t>(t.st.st_size) + 1);
    } else {
        file = FileHandle(::open(t.path.c_str(), O_WRONLY | O_CLOEXEC));  // a file that may not be read
        if (!file) return false;
    }
    const auto size = static_cast<off_t>(content.size());
    // Writes first and cuts afterwards, so a target that was longer loses its tail only once the
    // new content is in. The explicit offset 0 matters because reading the old content has moved
    // the file position.
    bool ok = writeAllAt(file.fd(), content, 0) && ftruncate(file.fd(), size) == 0 && fsync(file.fd()) == 0;
    if (!ok && old) {
        writeAllAt(file.fd(), *old, 0);
        if (ftruncate(file.fd(), static_cast<off_t>(old->size())) == 0) fsync(file.fd());
    }
    return file.close() && ok;
}

}  // namespace

// Write permission is asked for the effective user beforehand, because a rename needs rights on
// the folder alone and would replace even a read-only file. On success through `staging` its
// `renamed` flag is set; otherwise the flag is untouched and the staged file keeps its name.
bool replaceFile(const std::string& target, std::span<const std::uint8_t> content, StagingFile* staging) {
    const ReplaceTarget t = resolveTarget(target);
    // Never replace a file this process may not write.
    if (t.exists && faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    const std::string dir = directoryOf(t.path);
    if (renameKeepsIdentity(t)) {
        if (staging != nullptr && staging->file && installByRename(staging->file, staging->name, t, content)) {
            staging->renamed = true;
            syncDirectory(dir);
            return true;
        }
        std::string name;
        // The fresh file lies in the resolved target's folder, since a rename cannot cross file
        // systems. If installing it fails, it is deleted before the next way is tried.
        FileHandle fresh = createUniqueFile(dir, name);
        if (fresh) {
            if (installByRename(fresh, name, t, content)) {
                syncDirectory(dir);
                return true;
            }
            ::unlink(name.c_str());
        }
    }
    return t.exists && writeInPlace(t, content);
}

}  // namespace quillo
