#include "core/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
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

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates a new, empty file with a name no one else uses in `dir`.
FileHandle createUniqueFile(const std::string& dir, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint32_t r = 0;
        if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
            r = static_cast<std::uint32_t>(getpid()) * 2654435761U + static_cast<std::uint32_t>(attempt);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", r);
        name = dir + "/" + ReplacementFilePrefix + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FileHandle(fd);
        if (errno != EEXIST) break;
    }
    name.clear();
    return FileHandle();
}

void syncDirectory(const std::string& dir) {
    FileHandle d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d) fsync(d.fd());
}

}  // namespace

std::optional<std::string> lookUpFile(const char* name) {
    const auto cwd = workingDirectory();
    if (!cwd) return std::nullopt;
    const std::string base = *cwd == "/" ? std::string() : *cwd;
    for (const std::string& candidate : {base + "/" + name, base + "/PATH/" + name}) {
        if (isRegularFile(candidate)) {
            if (candidate.size() > MaxPathLength) return std::nullopt;
            return candidate;
        }
    }
    return std::nullopt;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileHandle::close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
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
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t size) {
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
    count_ = size / static_cast<std::int64_t>(RecordSize);
    if (lseek(fd, 0, SEEK_SET) < 0) failed_ = true;
}

bool RecordReader::refill() {
    constexpr std::int64_t BatchRecords = 512;
    const std::int64_t want = std::min(BatchRecords, count_ - delivered_);
    if (want <= 0) return false;
    buffer_.resize(static_cast<std::size_t>(want) * RecordSize);
    std::size_t got = 0;
    while (got < buffer_.size()) {
        const ssize_t n = ::read(fd_, buffer_.data() + got, buffer_.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < RecordSize) {  // a read error, or the file shrank meanwhile
        failed_ = true;
        return false;
    }
    buffer_.resize(got / RecordSize * RecordSize);
    pos_ = 0;
    return true;
}

bool RecordReader::next(EventRecord& record) {
    if (failed_ || delivered_ >= count_) return false;
    if (pos_ >= buffer_.size() && !refill()) return false;
    record = decodeRecord(buffer_.data() + pos_);
    pos_ += RecordSize;
    ++delivered_;
    return true;
}

bool replaceFile(const std::string& target, const std::function<bool(int fd)>& fill) {
    // Write through a link to the file it names, so the link stays a link.
    std::string path = target;
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists) {
        if (access(target.c_str(), W_OK) != 0) return false;
        if (char* real = realpath(target.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    const std::string dir = directoryOf(path);
    std::string tempName;
    FileHandle temp = createUniqueFile(dir, tempName);
    if (!temp) return false;
    bool ok = true;
    if (exists) ok = fchmod(temp.fd(), st.st_mode & 07777) == 0;
    ok = ok && fill(temp.fd());
    ok = ok && fsync(temp.fd()) == 0;
    ok = temp.close() && ok;
    ok = ok && ::rename(tempName.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

void syncDirectoryOf(const std::string& path) { syncDirectory(directoryOf(path)); }

}  // namespace quillo
