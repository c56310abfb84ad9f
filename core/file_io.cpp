#include "core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

bool syncDirectory(const std::string& dir) {
    FileHandle d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d && fsync(d.fd()) == 0;
}

// ---- Journals of writes in place ----
//
// A journal holds what a write in place is about to overwrite:
//   8 bytes  "Quillo!J"
//   u32      version 1
//   u64      inode of the file written
//   u64      its size before the write
//   u64      offset of the bytes kept
//   u64      their count n
//   u32      length of the file's path p
//   p bytes  the file's full path
//   n bytes  the bytes the file held at the offset
//   u64      check sum of everything before
// little-endian (the check sum takes the words as the machine reads them: a
// journal never leaves it). Rolling back writes the bytes back and cuts the
// file to its old size; a journal that is shorter, longer or fails its check
// sum was torn while it was written, before the file was touched. While its
// writer works it holds a lock on the journal, so a journal whose lock can
// be taken is one whose writer is gone.

constexpr char JournalMagic[8] = {'Q', 'u', 'i', 'l', 'l', 'o', '!', 'J'};
constexpr std::uint32_t JournalVersion = 1;
constexpr std::size_t JournalHeaderSize = 8 + 4 + 8 * 4 + 4;

// How long a writer or a lookup waits for another process's write in place
// of the same file to end.
constexpr auto JournalWait = std::chrono::seconds(3);

struct Journal {
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t offset = 0;
    std::string target;
    std::span<const std::uint8_t> old;
};

// FNV-1a taken over 64-bit words (the last one filled with zeros), which
// is quick enough for a journal of megabytes.
std::uint64_t checkSum(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ULL ^ bytes.size();
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left > 0; p += 8, left -= std::min<std::size_t>(left, 8)) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, std::min<std::size_t>(left, 8));
        h = (h ^ word) * 1099511628211ULL;
    }
    return h;
}

// The first index at which `a` and `b` differ, or `n` where their first `n`
// bytes are the same. Compared block by block: these are megabytes.
std::size_t firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    constexpr std::size_t Block = 4096;
    std::size_t i = 0;
    while (i + Block <= n && std::memcmp(a + i, b + i, Block) == 0) i += Block;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The end of the last difference of `a` and `b` within their first `n` bytes,
// searched back to `from`.
std::size_t lastDifferenceEnd(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t n) {
    constexpr std::size_t Block = 4096;
    std::size_t end = n;
    while (end >= from + Block && std::memcmp(a + end - Block, b + end - Block, Block) == 0) end -= Block;
    while (end > from && a[end - 1] == b[end - 1]) --end;
    return end;
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLittleEndian(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

std::vector<std::uint8_t> encodeJournal(const Journal& j) {
    std::vector<std::uint8_t> out;
    out.reserve(JournalHeaderSize + j.target.size() + j.old.size() + 8);
    out.insert(out.end(), JournalMagic, JournalMagic + sizeof JournalMagic);
    putLittleEndian(out, JournalVersion, 4);
    putLittleEndian(out, j.inode, 8);
    putLittleEndian(out, j.oldSize, 8);
    putLittleEndian(out, j.offset, 8);
    putLittleEndian(out, j.old.size(), 8);
    putLittleEndian(out, j.target.size(), 4);
    out.insert(out.end(), j.target.begin(), j.target.end());
    out.insert(out.end(), j.old.begin(), j.old.end());
    putLittleEndian(out, checkSum(out), 8);
    return out;
}

// The journal in `bytes` (its `old` pointing into them), or nothing when it
// is torn or no journal of this version.
std::optional<Journal> decodeJournal(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < JournalHeaderSize + 8 || std::memcmp(bytes.data(), JournalMagic, sizeof JournalMagic) != 0)
        return std::nullopt;
    const std::uint8_t* p = bytes.data() + sizeof JournalMagic;
    if (getLittleEndian(p, 4) != JournalVersion) return std::nullopt;
    Journal j;
    j.inode = getLittleEndian(p + 4, 8);
    j.oldSize = getLittleEndian(p + 12, 8);
    j.offset = getLittleEndian(p + 20, 8);
    const std::uint64_t count = getLittleEndian(p + 28, 8);
    const std::uint64_t pathLength = getLittleEndian(p + 36, 4);
    const std::uint64_t rest = bytes.size() - JournalHeaderSize - 8;
    if (pathLength > rest || count != rest - pathLength || j.offset > j.oldSize || count > j.oldSize - j.offset)
        return std::nullopt;
    if (checkSum(bytes.first(bytes.size() - 8)) != getLittleEndian(bytes.data() + bytes.size() - 8, 8))
        return std::nullopt;
    const auto* path = bytes.data() + JournalHeaderSize;
    j.target.assign(reinterpret_cast<const char*>(path), static_cast<std::size_t>(pathLength));
    j.old = bytes.subspan(JournalHeaderSize + static_cast<std::size_t>(pathLength), static_cast<std::size_t>(count));
    return j;
}

std::string journalName(std::uint64_t inode) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(inode));
    return std::string(JournalFilePrefix) + hex;
}

// `dir` as the program names it: relative to the working directory where it
// lies within it, so that a long working directory's path does not count.
std::string nearName(const std::string& dir) {
    const auto cwd = workingDirectory();
    if (!cwd || dir == *cwd) return ".";
    const std::string base = *cwd == "/" ? std::string() : *cwd;
    if (dir.size() > base.size() + 1 && dir.compare(0, base.size() + 1, base + "/") == 0)
        return dir.substr(base.size() + 1);
    return dir;
}

// Where the journal of the file at `resolved` lies: beside it, or in the
// working directory where that folder refuses new files.
std::vector<std::string> journalFolders(const std::string& resolved) {
    std::vector<std::string> folders{nearName(directoryOf(resolved))};
    if (folders[0] != ".") folders.push_back(".");
    return folders;
}

// Takes the lock a writer holds on its journal while it works, waiting up
// to `wait` for a writer of another process to finish.
bool lockJournal(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether `name` still names the open file `fd`.
bool stillNamed(int fd, const std::string& name) {
    struct stat own {}, named {};
    return fstat(fd, &own) == 0 && own.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0 &&
           named.st_ino == own.st_ino && named.st_dev == own.st_dev;
}

bool removeJournal(const std::string& name) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
    return syncDirectory(directoryOf(name));
}

enum class Settled { Clear, Busy, Failed };

// Rolls back the write in place that the journal `name` belongs to, if its
// writer is gone; a torn journal is only removed.
Settled settleJournal(const std::string& name, std::chrono::milliseconds wait) {
    FileHandle file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) return errno == ENOENT || errno == ELOOP ? Settled::Clear : Settled::Failed;
    struct stat st {};
    if (fstat(file.fd(), &st) != 0) return Settled::Failed;
    // Nothing this program made: not a file, or another user's.
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return Settled::Clear;
    if (!lockJournal(file.fd(), wait)) return Settled::Busy;
    // Its writer may have finished and removed it while this waited.
    if (!stillNamed(file.fd(), name)) return Settled::Clear;
    const auto bytes = readUpTo(file.fd(), static_cast<std::size_t>(st.st_size) + 1);
    if (!bytes) return Settled::Failed;
    const std::optional<Journal> j = decodeJournal(*bytes);
    if (!j) return removeJournal(name) ? Settled::Clear : Settled::Failed;
    FileHandle target(::open(j->target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    struct stat tst {};
    if (!target) {
        // The file is gone: the journal has nothing left to put back.
        if (errno == ENOENT) return removeJournal(name) ? Settled::Clear : Settled::Failed;
        return Settled::Failed;
    }
    if (fstat(target.fd(), &tst) != 0) return Settled::Failed;
    // Another file under that name now (replaced whole since): not this one's.
    if (static_cast<std::uint64_t>(tst.st_ino) != j->inode)
        return removeJournal(name) ? Settled::Clear : Settled::Failed;
    const bool restored = writeAllAt(target.fd(), j->old, static_cast<std::int64_t>(j->offset)) &&
                          ftruncate(target.fd(), static_cast<off_t>(j->oldSize)) == 0 && fsync(target.fd()) == 0;
    if (!target.close() || !restored) return Settled::Failed;
    return removeJournal(name) ? Settled::Clear : Settled::Failed;
}

// Rolls back an unfinished write in place of the file at `path`, looking
// for its journal where a writer puts it.
Settled settleInterruptedWrite(const std::string& path, std::chrono::milliseconds wait) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Settled::Clear;
    std::string resolved = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            resolved = real;
            std::free(real);
        }
    }
    const std::string name = journalName(static_cast<std::uint64_t>(st.st_ino));
    for (const std::string& folder : journalFolders(resolved)) {
        const std::string journal = folder + "/" + name;
        struct stat js {};
        if (::lstat(journal.c_str(), &js) != 0) continue;
        const Settled s = settleJournal(journal, wait);
        if (s != Settled::Clear) return s;
    }
    return Settled::Clear;
}

// A journal written, synced and locked, for the time of one write in place.
// done() removes it; a journal not done stays for a later rollback.
class JournalFile {
public:
    JournalFile() = default;
    JournalFile(FileHandle file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
    explicit operator bool() const { return static_cast<bool>(file_); }
    // False where the journal could not be removed: the write would then be
    // rolled back by the next lookup, so it is not done.
    bool done() {
        const bool removed = removeJournal(name_);
        file_.close();
        return removed;
    }

private:
    FileHandle file_;
    std::string name_;
};

// Writes the journal `j` of a write in place of the file at `j.target`
// (mode `mode`), beside it or else in the working directory, synced with
// its folder. Nothing where it fits nowhere, or where another process is
// writing the same file in place now.
JournalFile writeJournal(const Journal& j, mode_t mode) {
    const std::vector<std::uint8_t> bytes = encodeJournal(j);
    const std::string base = journalName(j.inode);
    for (const std::string& folder : journalFolders(j.target)) {
        const std::string name = folder + "/" + base;
        for (int attempt = 0; attempt < 3; ++attempt) {
            FileHandle file(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
            if (!file) {
                if (errno != EEXIST) break;  // this folder takes none: the next one
                // One left behind, or another writer's at work.
                if (settleJournal(name, JournalWait) != Settled::Clear) return {};
                continue;
            }
            // Someone settling a journal of this name may have taken the new,
            // still empty file for a torn one and removed it.
            if (!lockJournal(file.fd(), JournalWait) || !stillNamed(file.fd(), name)) continue;
            if (writeAll(file.fd(), bytes) && fsync(file.fd()) == 0 && syncDirectory(folder))
                return JournalFile(std::move(file), name);
            ::unlink(name.c_str());  // no room: perhaps in the next folder
            break;
        }
    }
    return {};
}

// Makes the open file `fd` (at `resolved`, status `st`), which holds `old`,
// hold `content` instead, in place: only the bytes that differ are written,
// after the ones they cover have gone into a journal. On a failure the old
// bytes are written back.
bool overwriteJournaled(int fd, const std::string& resolved, const struct stat& st, std::span<const std::uint8_t> old,
                        std::span<const std::uint8_t> content, std::size_t at = 0) {
    // `old` and `content` stand for the file from byte `at` on.
    const std::size_t common = std::min(old.size(), content.size());
    const std::size_t first = firstDifference(old.data(), content.data(), common);
    if (first == common && old.size() == content.size()) return true;  // nothing changes
    // The old bytes [first, end) are overwritten or cut off.
    const std::size_t end =
        content.size() >= old.size() ? lastDifferenceEnd(old.data(), content.data(), first, old.size()) : old.size();
    const std::uint64_t oldSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t newSize = oldSize - old.size() + content.size();
    Journal j;
    j.inode = static_cast<std::uint64_t>(st.st_ino);
    j.oldSize = oldSize;
    j.offset = at + first;
    j.target = resolved;
    j.old = old.subspan(first, end - first);
    JournalFile journal = writeJournal(j, st.st_mode & 0666);
    if (!journal) return false;
    // The journal may have waited for another writer of this file: what was
    // read as the old bytes must still be what the file holds.
    struct stat now {};
    if (fstat(fd, &now) != 0 || now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        journal.done();
        return false;
    }

    const auto offset = [&](std::size_t i) { return static_cast<std::int64_t>(at + i); };
    const bool sizeChanges = newSize != oldSize;
    bool ok = writeAllAt(fd, content.subspan(first, std::min(end, content.size()) - first), offset(first)) &&
              (content.size() <= old.size() || writeAllAt(fd, content.subspan(old.size()), offset(old.size()))) &&
              (!sizeChanges || ftruncate(fd, static_cast<off_t>(newSize)) == 0) && fsync(fd) == 0;
    if (!ok) {
        const bool back = writeAllAt(fd, j.old, offset(first)) &&
                          (!sizeChanges || ftruncate(fd, static_cast<off_t>(oldSize)) == 0) && fsync(fd) == 0;
        if (back) journal.done();  // else it stays, for a later rollback
        return false;
    }
    return journal.done();
}

}  // namespace

std::optional<std::string> lookUpFile(const char* name) {
    const auto cwd = workingDirectory();
    if (!cwd) return std::nullopt;
    const std::string base = *cwd == "/" ? std::string() : *cwd;
    for (const std::string& candidate : {base + "/" + name, base + "/PATH/" + name}) {
        if (isRegularFile(candidate)) {
            if (candidate.size() > MaxPathLength) return std::nullopt;
            settleInterruptedWrite(candidate, JournalWait);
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

// Overwrites the target where it stands, with a journal. What it held is
// read first: a file that may be written but not read cannot be journaled,
// and is not written.
bool writeInPlace(const ReplaceTarget& t, std::span<const std::uint8_t> content) {
    FileHandle file(::open(t.path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat st {};
    if (!file || fstat(file.fd(), &st) != 0) return false;
    const auto old = readUpTo(file.fd(), static_cast<std::size_t>(st.st_size));
    if (!old || old->size() != static_cast<std::size_t>(st.st_size)) return false;
    const bool ok = overwriteJournaled(file.fd(), t.path, st, *old, content);
    return file.close() && ok;
}

}  // namespace

bool isJournalFileName(const std::string& name) {
    const std::size_t prefix = std::strlen(JournalFilePrefix);
    if (name.size() != prefix + 16 || name.compare(0, prefix, JournalFilePrefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void rollBackInterruptedWrites(const std::string& folder) {
    std::vector<std::string> journals;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(d))
            if (isJournalFileName(entry->d_name)) journals.push_back(folder + "/" + entry->d_name);
        closedir(d);
    }
    for (const std::string& journal : journals) settleJournal(journal, std::chrono::milliseconds(0));
}

bool overwriteInPlace(int fd, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > st.st_size)
        return false;
    std::vector<std::uint8_t> old(bytes.size());
    if (pread(fd, old.data(), old.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(old.size()))
        return false;
    std::string resolved = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    return overwriteJournaled(fd, resolved, st, old, bytes, static_cast<std::size_t>(offset));
}

bool replaceFile(const std::string& target, std::span<const std::uint8_t> content, StagingFile* staging) {
    ReplaceTarget t = resolveTarget(target);
    // Never replace a file this process may not write.
    if (t.exists && faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    // A write in place that its writer left unfinished is undone first; one
    // that another process is doing now is not written across.
    if (t.exists) {
        if (settleInterruptedWrite(t.path, JournalWait) != Settled::Clear) return false;
        t = resolveTarget(target);
    }
    const std::string dir = directoryOf(t.path);
    if (renameKeepsIdentity(t)) {
        if (staging != nullptr && staging->file) {
            if (installByRename(staging->file, staging->name, t, content)) {
                staging->renamed = true;
                syncDirectory(dir);
                return true;
            }
            // What went into it would only take the room a write in place
            // needs for its journal.
            ::truncate(staging->name.c_str(), 0);
        }
        std::string name;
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
