#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/data_folder.h"
#include "core/calendar_exchange.h"
#include "core/event_record.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/leftover_files.h"
#include "core/settings.h"
#include "platform/single_instance.h"

namespace quillo {

namespace {

// Without a window, every message of the program goes to standard error.
class StandardErrorMessages : public MessagePort {
public:
    // Owner and button are ignored: there is no window to attach to and nobody to press anything.
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton) override {
        std::fprintf(stderr, "quillo: %s: %s\n", title.c_str(), text.c_str());
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The arguments go straight to snprintf, so they must match the text's % fields in number and type
// in both languages; strings are passed as c_str(). A result over 1023 bytes is cut.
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
    // This must come before chdir: started in /home/u, the name a.ics becomes /home/u/a.ics and
    // still leads there afterwards. The "-" stays as it is, or it would turn into a file called
    // "-".
    if (!isStandardStream(file)) file = std::filesystem::absolute(file, ec).string();
    if (ec || ::chdir(dataFolder.c_str()) != 0) {
        showFailure(say(IcsNoFolder, dataFolder.c_str()));
        return false;
    }
    return true;
}

// Reads until end of input, since a pipe may deliver its data in pieces of any size. A read
// interrupted by a signal is repeated. After false, out may hold the part read so far.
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
    // The records are read a batch at a time and each becomes its VEVENT's
    // text at once: only the text grows with the file.
    const auto path = lookUpFile(EventFileName);
    FileHandle events = path ? openForReading(*path) : FileHandle();
    if (path && !events) {
        showError(nullptr, ReadFailed);
        return 2;
    }
    std::optional<RecordReader> reader;
    if (events) reader.emplace(events.fd());
    const CalendarExchange* exchange = calendarExchange();
    if (exchange == nullptr) return 2;
    const std::string text =
        exchange->exportCalendar([&](EventRecord& r) { return reader && reader->next(r); }, std::time(nullptr));
    if ((reader && reader->failed()) || (events && !events.close())) {
        showError(nullptr, ReadFailed);
        return 2;
    }
    const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const bool written = isStandardStream(file) ? writeAll(STDOUT_FILENO, out) : replaceFile(file, out);
    if (!written) {
        showFailure(say(IcsCannotWrite, file.c_str()));
        return 2;
    }
    return 0;
}

namespace {

// The whole records of the event file at `path` (none when there is none)
// into `content`, which is made room in for a full file first, so that
// records added behind them never move it. False when it cannot be read.
bool readEventFileInto(const std::optional<std::string>& path, std::vector<std::uint8_t>& content) {
    content.reserve((static_cast<std::size_t>(MaxRecords) + 1) * RecordSize);
    if (!path) return true;
    FileHandle file = openForReading(*path);
    const std::int64_t size = file ? fileSize(file.fd()) : -1;
    if (size < 0) return false;
    const auto whole = std::min(static_cast<std::size_t>(size / static_cast<std::int64_t>(RecordSize)),
                                static_cast<std::size_t>(MaxRecords) + 1) *
                       RecordSize;
    content.resize(whole);
    std::size_t done = 0;
    while (done < whole) {
        const ssize_t n = ::pread(file.fd(), content.data() + done, whole - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return file.close();
}

}  // namespace

int importIcsFile(const std::string& fileName, const std::string& dataFolder) {
    std::string file = fileName;
    if (!enterDataFolder(dataFolder, file)) return 2;
    const ImportGuard guard;

    // Everything is read and decided before the event file is touched. A
    // file is read in pieces, twice; a pipe, which cannot be, is read whole
    // first.
    FileHandle in = isStandardStream(file) ? FileHandle() : openForReading(file);
    const int fd = isStandardStream(file) ? STDIN_FILENO : in.fd();
    struct stat st {};
    bool read = fd >= 0 && ::fstat(fd, &st) == 0;
    const bool seekable = read && S_ISREG(st.st_mode);
    const off_t start = seekable ? ::lseek(fd, 0, SEEK_CUR) : 0;
    std::string whole;
    if (read && !seekable) read = readWhole(fd, whole);
    if (!read || start < 0) {
        showFailure(say(IcsCannotRead, file.c_str()));
        return 2;
    }
    const CalendarReader fromFile = [&](std::uint64_t offset, char* out, std::size_t size) -> long {
        for (;;) {
            const ssize_t n = ::pread(fd, out, size, start + static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    };
    const CalendarReader fromText = textReader(whole);

    // The records it takes go straight behind those of the event file, in
    // the one buffer that is written at the end.
    const auto found = lookUpFile(EventFileName);
    std::vector<std::uint8_t> content;
    const bool existingRead = readEventFileInto(found, content);
    const std::size_t existing = content.size() / RecordSize;
    const std::size_t room = static_cast<std::size_t>(MaxRecords) * RecordSize;
    const CalendarExchange* exchange = calendarExchange();
    if (exchange == nullptr) return 2;
    const CalendarImport calendar =
        exchange->importCalendar(seekable ? fromFile : fromText, AppSettings.language, [&](const EventRecord& record) {
            if (content.size() + RecordSize > room) return;
            std::uint8_t bytes[RecordSize];
            encodeRecord(record, bytes);
            content.insert(content.end(), bytes, bytes + RecordSize);
        });
    if (calendar.readFailed) {
        showFailure(say(IcsCannotRead, file.c_str()));
        return 2;
    }
    const std::string shown = isStandardStream(file) ? std::string("-") : fileName;
    if (calendar.damaged) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", shown.c_str(), calendar.damageLine, pick(IcsDamaged),
                     calendar.damage.c_str());
        return 2;
    }
    // In blocks: standard error is unbuffered, and a file may have many notes.
    std::string report;
    for (const ImportNote& note : calendar.notes) {
        report += shown + ":" + std::to_string(note.line) + ": \"" + note.summary + "\": ";
        if (note.skipped) report += std::string(pick(IcsSkipped)) + ": ";
        report += note.reason + "\n";
        if (report.size() >= 65536 || &note == &calendar.notes.back()) {
            std::fwrite(report.data(), 1, report.size(), stderr);
            report.clear();
        }
    }

    if (calendar.imported > 0) {
        if (!existingRead) {
            showError(nullptr, ReadFailed);
            return 2;
        }
        if (existing + static_cast<std::size_t>(calendar.imported) > static_cast<std::size_t>(MaxRecords)) {
            showError(nullptr, FileFull);
            return 2;
        }
        // The old records stay byte for byte; the new ones follow them.
        const bool written = replaceFile(found ? *found : std::string(EventFileName), content);
        if (!written) {
            showError(nullptr, WriteFailed);
            return 2;
        }
    }
    std::fprintf(stderr, "quillo: %s\n", say(IcsSummary, calendar.imported, calendar.skipped).c_str());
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

// Help and version win at once, even after an earlier mistake. Other mistakes are only noted and
// judged after the loop, so the order of the options does not matter.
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
            // The bare option has 10 characters, so anything longer has the equals sign at index
            // 10 and the folder from 11 on: --data-dir=/x gives /x. Nothing after the sign is a
            // mistake, while the bare option may stand alone and then means the default folder.
            if (arg.size() > 10) {
                line.folder = arg.substr(11);
                wrong = wrong || line.folder.empty();
            } else if (hasNext && argv[i + 1][0] != '-') {
                line.folder = argv[++i];
            }
        } else if (arg == "--export-ics" || arg == "--import-ics") {
            // Only one export or import can be asked for, so a second one of either kind is a
            // mistake.
            wrong = wrong || ics;
            ics = true;
            line.action = arg == "--export-ics" ? CommandLine::Action::ExportIcs : CommandLine::Action::ImportIcs;
            // "-" is a file here: the standard stream.
            if (hasNext && (std::string_view(argv[i + 1]) == "-" || argv[i + 1][0] != '-'))
                line.file = argv[++i];
            else
                wrong = true;
        } else {
            // Unknown arguments are no mistake by themselves; they become one only next to an
            // export or import.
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
        // The language setting has not been read at this point, so both languages are printed.
        std::fprintf(stderr, "%s\n%s\n", IcsUsage.de, IcsUsage.en);
        return 2;
    default: break;
    }
    if (line.dataFolder) {
        const std::string folder = line.folder.empty() ? defaultDataFolder() : line.folder;
        // The file stays what it named where the program was started.
        std::error_code ec;
        // FILE is fixed here because the folder changes on the next step. The export or import is
        // later called without a folder of its own and works in the one entered here.
        if (!line.file.empty() && !isStandardStream(line.file))
            line.file = std::filesystem::absolute(line.file, ec).string();
        if (ec || enterDataFolder(folder) == DataFolder::Failed) {
            const std::string shown = folder.empty() ? std::string("~/.local/share/quillo") : folder;
            // Taken before the printing calls below, which may change errno.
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
    // The port is set before the settings are read, so that a message from there also reaches
    // standard error.
    setMessagePort(&messages);
    readSettings();  // for the language
    const int status = line.action == Action::ExportIcs ? exportIcsFile(line.file) : importIcsFile(line.file);
    // messages lives on this function's stack, so the port must not keep its address after the
    // return.
    setMessagePort(nullptr);
    return status;
}

}  // namespace quillo
