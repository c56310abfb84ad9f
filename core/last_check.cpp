/*
 * Keeps one minute on disk as a fixed 17-byte line and reads it back. The path function gives an
 * empty string when the environment names no absolute folder; the reader and the writer both turn
 * that into their own failure result, so a caller can pass it straight on. The writer refuses
 * years outside 1000 to 9999, which matches what the reader accepts.
 */
#include "core/last_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/calendar.h"
#include "core/catch_up.h"
#include "core/file_io.h"

namespace quillo {

namespace {

constexpr std::size_t LineLength = 17;  // "YYYY-MM-DD HH:MM\n"

// The number of `width` digits at `text`, or -1.
int digits(const char* text, int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string lastCheckFilePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder;
    if (state != nullptr && state[0] == '/') {
        folder = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};
        folder = std::string(home) + "/.local/state";
    }
    return folder + "/quillo/" + LastCheckFileName;
}

std::optional<WallMinute> readLastCheck(const std::string& path) {
    if (path.empty()) return std::nullopt;
    FileHandle file = openForReading(path);
    if (!file) return std::nullopt;
    // Asks for one byte more than a line, so a longer file comes back as 18 bytes and is refused
    // instead of being cut to its first line.
    const auto bytes = readUpTo(file.fd(), LineLength + 1);
    if (!bytes || bytes->size() != LineLength) return std::nullopt;
    char text[LineLength + 1] = {};
    std::memcpy(text, bytes->data(), LineLength);
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != '\n') return std::nullopt;
    const int year = digits(text, 4), month = digits(text + 5, 2), day = digits(text + 8, 2);
    const int hour = digits(text + 11, 2), minute = digits(text + 14, 2);
    // A field with a non-digit arrives as -1 and fails its lower bound; for hour and minute that
    // is the only reason to test below 0.
    if (year < 1000 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    // Waits until month and year are known to be in range, since the length depends on both.
    if (day > monthLength(month, year)) return std::nullopt;
    return wallMinuteOf(clockReadingAt(day, month, year, hour, minute));
}

bool writeLastCheck(const std::string& path, WallMinute minute) {
    if (path.empty()) return false;
    const ClockReading r = readingAt(minute);
    if (r.year < 1000 || r.year > 9999) return false;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d\n", r.year, r.month, r.day, r.hour, r.minute);
    if (length != static_cast<int>(LineLength)) return false;

    std::error_code error;
    // The error is not looked at: without the folder the open below fails and gives false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Once a minute: a fresh file renamed over the old one, so a reader never
    // sees half a line. It is not synced; after a crash an old or missing
    // file only means that less is caught up.
    const std::string fresh = path + ".new";
    FileHandle file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file) return false;
    const bool written = writeAll(file.fd(), {reinterpret_cast<const std::uint8_t*>(line), LineLength});
    // close() stands first so that it runs even after a failed write, and its own failure also
    // stops the rename.
    if (!file.close() || !written || std::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace quillo
