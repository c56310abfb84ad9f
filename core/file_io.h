// File access shared by the event and settings files: the lookup in the
// working directory and its "PATH" subdirectory, a closing file handle,
// buffered record reading and the one way every file is replaced.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/event_record.h"

namespace quillo {

inline constexpr const char* EventFileName = "Quillo!.dat";
inline constexpr const char* SettingsFileName = "Quillo!.cfg";
inline constexpr const char* TempFileName = "Quillo!.tmp";
// A replacement is written to this name and 8 hex digits before its rename.
inline constexpr const char* ReplacementFilePrefix = ".Quillo!.new.";
// What a write in place overwrites is kept under this name and the file's
// inode number (16 hex digits) until the write is done and synced.
inline constexpr const char* JournalFilePrefix = ".Quillo!.journal.";

// Longest full path the lookup can hand back: the platform's own limit
// (PATH_MAX counts the terminating zero).
inline constexpr std::size_t MaxPathLength = PATH_MAX - 1;

// Looks for `name` in the current working directory, then in its subdirectory
// "PATH" (a directory of that name, never the environment variable). Gives the
// full path of the first regular file found, or nothing when there is none or
// its full path is longer than MaxPathLength. A write in place of the file
// found that its writer left unfinished is rolled back first (see
// replaceFile), so no reader or writer ever works on half of one.
std::optional<std::string> lookUpFile(const char* name);

// A file descriptor that is closed when the handle goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    bool close();  // false when closing reported an error

private:
    int fd_ = -1;
};

FileHandle openForReading(const std::string& path);

// Size of the open file in bytes, or -1.
std::int64_t fileSize(int fd);

// Writes all of `bytes`, retrying short writes. False on any error.
bool writeAll(int fd, std::span<const std::uint8_t> bytes);

// Writes all of `bytes` at `offset`, retrying short writes. False on any error.
bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset);

// Reads up to `size` bytes from the current position; fewer at the end of the
// file. Nothing on a read error.
std::optional<std::vector<std::uint8_t>> readUpTo(int fd, std::size_t size);

// Reads the records of an open event file one after the other from the start,
// through a buffer of many records at a time.
class RecordReader {
public:
    explicit RecordReader(int fd);
    // Number of whole records in the file (a trailing remainder is ignored).
    std::int64_t count() const { return count_; }
    // The next record, or false at the end or on a read error.
    bool next(EventRecord& record);
    bool failed() const { return failed_; }

private:
    bool refill();

    int fd_;
    std::int64_t count_ = 0;
    std::int64_t delivered_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// A new file that a caller has made for a replacement (the rewrite's
// "Quillo!.tmp"), to be renamed over the target when that is possible.
struct StagingFile {
    FileHandle file;
    std::string name;
    bool renamed = false;  // set when it has become the target
};

// Replaces the content of the file at `target` (links followed) with
// `content` as a whole. Ordinarily the content goes into a new file, which is
// given the target's mode and group, flushed to disk and renamed over the
// target, so the target always holds either its whole old or its whole new
// content: first into `staging` where the caller gives one, else (or where
// that lies on another file system) into a fresh file in the target's own
// folder. Where no rename can put it in place (the folder refuses new files,
// the disk has no room for a second copy) or a rename would change what the
// file is (several hard links, another owner, an access ACL), the target is
// written in place, keeping its inode: only the bytes that change are
// overwritten, and what they held is first put into a journal beside the
// target (in the working directory where that folder refuses new files),
// which is synced before and removed after the synced overwrite. A process
// killed at any moment so leaves either the old content, or the new one, or
// a journal that gives the old one back: every writer and every lookup
// rolls back a journal that its writer left (a writer still at work holds a
// lock on it). A torn journal means the target was not touched yet and is
// removed. False, with the target as it was, when it may not be written, no
// journal fits anywhere, or every way failed; a missing target is created
// only by rename.
bool replaceFile(const std::string& target, std::span<const std::uint8_t> content, StagingFile* staging = nullptr);

// Overwrites `bytes.size()` bytes at `offset` of the open file `fd`, found
// at `path`, in place and with a journal as replaceFile does. The bytes must
// lie within the file. False, with the file as it was, on any failure.
bool overwriteInPlace(int fd, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);

// True for a journal's name: JournalFilePrefix and 16 hex digits.
bool isJournalFileName(const std::string& name);

// Rolls back every unfinished write in place whose journal lies in `folder`
// and whose writer is gone, and removes torn journals there. Journals of a
// writer still at work are left to it.
void rollBackInterruptedWrites(const std::string& folder);

}  // namespace quillo
