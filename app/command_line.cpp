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

#include "app/data_folder.h"
#include "core/event_record.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/icalendar.h"
#include "core/leftover_files.h"
#include "core/settings.h"
#include "platform/single_instance.h"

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

// The data folder's guard for the time of an import, where no other copy
// holds it. While it is held no other copy works in the folder, so what an
// interrupted write left there is rolled back or removed.
class ImportGuard {
public:
    ImportGuard() : heldBefore_(folderGuardHeld()), held_(acquireFolderGuard() == GuardLock::Held) {
        if (held_) recoverFromInterruptedWrites();
    }
    ~ImportGuard() {
        if (held_ && !heldBefore_) releaseSingleInstance();
    }
    ImportGuard(const ImportGuard&) = delete;
    ImportGuard& operator=(const ImportGuard&) = delete;

private:
    bool heldBefore_;
    bool held_;
};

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
    const ImportGuard guard;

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

namespace {

// Both languages, German first: the settings are not known yet.
const char* const HelpText =
    "Aufruf: quillo [--data-dir [ORDNER]] [--export-ics DATEI | --import-ics DATEI]\n"
    "Quillo! V1.5, der Terminwecker mit Bildschirmschoner.\n"
    "  --data-dir [ORDNER]  in ORDNER arbeiten statt im aktuellen Verzeichnis; ohne\n"
    "                       ORDNER in ${XDG_DATA_HOME:-~/.local/share}/quillo. Ein\n"
    "                       fehlender Ordner wird angelegt, mit leerer Quillo!.dat.\n"
    "  --export-ics DATEI   alle Termine als iCalendar in DATEI (- : Standardausgabe)\n"
    "  --import-ics DATEI   die Termine aus DATEI (- : Standardeingabe) anfügen\n"
    "  --help               diese Hilfe\n"
    "  --version            die Version\n"
    "\n"
    "usage: quillo [--data-dir [FOLDER]] [--export-ics FILE | --import-ics FILE]\n"
    "Quillo! V1.5, the appointment alarm with a screen saver.\n"
    "  --data-dir [FOLDER]  work in FOLDER instead of the working directory; without\n"
    "                       FOLDER in ${XDG_DATA_HOME:-~/.local/share}/quillo. A\n"
    "                       missing folder is made, with an empty Quillo!.dat.\n"
    "  --export-ics FILE    every event as iCalendar into FILE (- : standard output)\n"
    "  --import-ics FILE    the events of FILE (- : standard input) appended\n"
    "  --help               this help\n"
    "  --version            the version\n"
    "\n"
    "Dateien / files: Quillo!.dat, Quillo!.cfg, Quillo!.tmp im Ordner / in the folder;\n"
    "${XDG_STATE_HOME:-~/.local/state}/quillo/last-check,\n"
    "${XDG_CONFIG_HOME:-~/.config}/autostart/quillo.desktop (Beim Anmelden starten / Start at login).\n";

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    bool ics = false, wrong = false, others = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasNext = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (arg == "--data-dir" || arg.starts_with("--data-dir=")) {
            wrong = wrong || line.dataFolder;
            line.dataFolder = true;
            if (arg.size() > 10) {
                line.folder = arg.substr(11);
                wrong = wrong || line.folder.empty();
            } else if (hasNext && argv[i + 1][0] != '-') {
                line.folder = argv[++i];
            }
        } else if (arg == "--export-ics" || arg == "--import-ics") {
            wrong = wrong || ics;
            ics = true;
            line.action = arg == "--export-ics" ? CommandLine::Action::ExportIcs : CommandLine::Action::ImportIcs;
            // "-" is a file here: the standard stream.
            if (hasNext && (std::string_view(argv[i + 1]) == "-" || argv[i + 1][0] != '-'))
                line.file = argv[++i];
            else
                wrong = true;
        } else {
            others = true;
        }
    }
    // The calendar exchange starts no window: nothing is there for Qt.
    if (wrong || (ics && others)) line.action = CommandLine::Action::Wrong;
    return line;
}

std::optional<int> runCommandLine(int argc, char** argv) {
    CommandLine line = parseCommandLine(argc, argv);
    using Action = CommandLine::Action;
    switch (line.action) {
    case Action::Help: std::fputs(HelpText, stdout); return 0;
    case Action::Version: std::printf("%s\n", VersionText); return 0;
    case Action::Wrong:
        std::fprintf(stderr, "%s\n%s\n", IcsUsage.de, IcsUsage.en);
        return 2;
    default: break;
    }
    if (line.dataFolder) {
        const std::string folder = line.folder.empty() ? defaultDataFolder() : line.folder;
        // The file stays what it named where the program was started.
        std::error_code ec;
        if (!line.file.empty() && !isStandardStream(line.file))
            line.file = std::filesystem::absolute(line.file, ec).string();
        if (ec || enterDataFolder(folder) == DataFolder::Failed) {
            const std::string shown = folder.empty() ? std::string("~/.local/share/quillo") : folder;
            const char* why = std::strerror(errno);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            char text[2048];
            std::snprintf(text, sizeof text, NoDataFolder, shown.c_str(), shown.c_str());
#pragma GCC diagnostic pop
            std::fprintf(stderr, "Quillo!: %s (%s)\n", text, why);
            return 2;
        }
    }
    if (line.action == Action::Start) return std::nullopt;

    StandardErrorMessages messages;
    setMessagePort(&messages);
    readSettings();  // for the language
    const int status = line.action == Action::ExportIcs ? exportIcsFile(line.file) : importIcsFile(line.file);
    setMessagePort(nullptr);
    return status;
}

}  // namespace quillo
