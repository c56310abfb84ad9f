#include "app/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/event_record.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/icalendar.h"
#include "core/settings.h"

namespace quillo {

namespace {

// Without a window, every message of the program goes to standard error.
class StandardErrorMessages : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton) override {
        std::fprintf(stderr, "quillo: %s: %s\n", title.c_str(), text.c_str());
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args>
std::string say(const Text& text, Args... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pick(text), args...);
    return buffer;
}
#pragma GCC diagnostic pop

void showFailure(const std::string& text) { showMessage(nullptr, pick(ErrorTitle), text); }

bool isStandardStream(const std::string& file) { return file == "-"; }

// Makes `dataFolder` the working directory, with `file` still naming what it
// named before. False (and a message) when the folder cannot be entered.
bool enterDataFolder(const std::string& dataFolder, std::string& file) {
    if (dataFolder.empty()) return true;
    std::error_code ec;
    if (!isStandardStream(file)) file = std::filesystem::absolute(file, ec).string();
    if (ec || ::chdir(dataFolder.c_str()) != 0) {
        showFailure(say(IcsNoFolder, dataFolder.c_str()));
        return false;
    }
    return true;
}

bool readWhole(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Every whole record of the event file, as its bytes. Nothing (after the
// read message) when the file is there but cannot be read.
std::optional<std::vector<std::uint8_t>> readEventFile(const std::optional<std::string>& path) {
    if (!path) return std::vector<std::uint8_t>();
    FileHandle file = openForReading(*path);
    const std::int64_t size = file ? fileSize(file.fd()) : -1;
    if (size < 0) {
        showError(nullptr, ReadFailed);
        return std::nullopt;
    }
    const auto whole = static_cast<std::size_t>(size / static_cast<std::int64_t>(RecordSize)) * RecordSize;
    auto bytes = readUpTo(file.fd(), whole);
    if (!bytes || bytes->size() != whole || !file.close()) {
        showError(nullptr, ReadFailed);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

int exportIcsFile(const std::string& fileName, const std::string& dataFolder) {
    std::string file = fileName;
    if (!enterDataFolder(dataFolder, file)) return 2;
    const auto bytes = readEventFile(lookUpFile(EventFileName));
    if (!bytes) return 2;
    std::vector<EventRecord> records;
    records.reserve(bytes->size() / RecordSize);
    for (std::size_t at = 0; at < bytes->size(); at += RecordSize) records.push_back(decodeRecord(bytes->data() + at));

    const std::string text = exportCalendar(records, std::time(nullptr));
    const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const bool written = isStandardStream(file) ? writeAll(STDOUT_FILENO, out) : replaceFile(file, out);
    if (!written) {
        showFailure(say(IcsCannotWrite, file.c_str()));
        return 2;
    }
    return 0;
}

int importIcsFile(const std::string& fileName, const std::string& dataFolder) {
    std::string file = fileName;
    if (!enterDataFolder(dataFolder, file)) return 2;

    // Everything is read and decided before the event file is touched.
    std::string text;
    bool read = false;
    if (isStandardStream(file)) {
        read = readWhole(STDIN_FILENO, text);
    } else {
        FileHandle in = openForReading(file);
        read = in && readWhole(in.fd(), text);
    }
    if (!read) {
        showFailure(say(IcsCannotRead, file.c_str()));
        return 2;
    }
    const std::string shown = isStandardStream(file) ? std::string("-") : fileName;
    const CalendarImport calendar = importCalendar(text, AppSettings.language);
    if (calendar.damaged) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", shown.c_str(), calendar.damageLine, pick(IcsDamaged),
                     calendar.damage.c_str());
        return 2;
    }
    for (const ImportNote& note : calendar.notes)
        std::fprintf(stderr, "%s:%d: \"%s\": %s%s%s\n", shown.c_str(), note.line, note.summary.c_str(),
                     note.skipped ? pick(IcsSkipped) : "", note.skipped ? ": " : "", note.reason.c_str());

    if (!calendar.records.empty()) {
        const auto found = lookUpFile(EventFileName);
        const std::string path = found ? *found : std::string(EventFileName);
        const auto existing = readEventFile(found);
        if (!existing) return 2;
        if (existing->size() / RecordSize + calendar.records.size() > static_cast<std::size_t>(MaxRecords)) {
            showError(nullptr, FileFull);
            return 2;
        }
        // The old records stay byte for byte; the new ones follow them.
        std::vector<std::uint8_t> content = *existing;
        content.reserve(existing->size() + calendar.records.size() * RecordSize);
        for (const EventRecord& record : calendar.records) {
            std::uint8_t bytes[RecordSize];
            encodeRecord(record, bytes);
            content.insert(content.end(), bytes, bytes + RecordSize);
        }
        const bool written = replaceFile(path, content);
        if (!written) {
            showError(nullptr, WriteFailed);
            return 2;
        }
    }
    std::fprintf(stderr, "quillo: %s\n",
                 say(IcsSummary, static_cast<int>(calendar.records.size()), calendar.skipped).c_str());
    return calendar.skipped > 0 ? 1 : 0;
}

std::optional<int> runCommandLine(int argc, char** argv) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        asked = asked || arg == "--export-ics" || arg == "--import-ics";
    }
    if (!asked) return std::nullopt;

    StandardErrorMessages messages;
    setMessagePort(&messages);
    readSettings();  // for the language
    int status = 2;
    const std::string_view option = argc == 3 ? argv[1] : "";
    const std::string_view file = argc == 3 ? argv[2] : "";
    if (file.empty() || file.starts_with("--"))
        std::fprintf(stderr, "%s\n", pick(IcsUsage));
    else if (option == "--export-ics")
        status = exportIcsFile(argv[2]);
    else if (option == "--import-ics")
        status = importIcsFile(argv[2]);
    else
        std::fprintf(stderr, "%s\n", pick(IcsUsage));
    setMessagePort(nullptr);
    return status;
}

}  // namespace quillo
