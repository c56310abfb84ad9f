// Writes and reads the files the end-to-end tests hand to the real program,
// through the program's own encoders:
//
//   quillo_fixture settings FILE [field=value ...]   write a settings file (defaults + fields)
//   quillo_fixture event FILE [field=value ...]      append one event record
//   quillo_fixture list FILE                         one line per record, field=value ...
//   quillo_fixture show-settings FILE                the settings file's fields, field=value ...
//
// Field names are the record's own (listAtStart, clockInterval, day, startProgram, ...);
// `text` is UTF-8 and stored in code page 850. A saver is switched on or off by its
// number (saverEnabled.3=1); `password` takes the clear text and stores the program's
// salted digest of it (shown back as "stored" or empty).
#include <charconv>
#include <deque>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "core/event_record.h"
#include "core/password.h"
#include "core/settings.h"

namespace {

using namespace quillo;

// One entry in a table that maps a command-line name to a record member. Parsing, listing and
// showing all walk these tables, so adding an entry makes a member both settable and printed, and
// the order of entries is the order of the output.
template <class Record>
struct Field {
    // Not owned: the pointer must stay valid as long as the table does. String literals meet this
    // by themselves, while names built at run time need storage of their own, as in saverField.
    const char* name;
    // Returns false when the value is refused; applyFields then reports the whole argument as bad.
    std::function<bool(Record&, std::string_view)> set;
    std::function<std::string(const Record&)> get;
};

// Builds an entry for an integer member of type T. The member pointer is captured by both lambdas,
// so one template serves every plain numeric field of either record.
template <class Record, class T>
Field<Record> number(const char* name, T Record::*member) {
    return {
        name,
        [member](Record& r, std::string_view value) {
            // Parsing into long long first keeps an oversized value visible to the range check
            // below, instead of letting it wrap in the narrower T.
            long long parsed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            // The end check makes the whole value count: "12x" stops at the x and is refused. An
            // empty value, a leading space or a leading plus sign fails in from_chars itself.
            if (ec != std::errc() || end != value.data() + value.size()) return false;
            // For an unsigned 8-bit T, 255 passes, while 256 and -1 are refused rather than stored
            // as 0 and 255.
            if (parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
                parsed > static_cast<long long>(std::numeric_limits<T>::max()))
                return false;
            r.*member = static_cast<T>(parsed);
            return true;
        },
        [member](const Record& r) { return std::to_string(r.*member); },
    };
}

// A field of one of the window places, as "mainWindowPos.y".
template <class T>
Field<Settings> placeField(const char* name, WindowPos Settings::*place, T WindowPos::*member) {
    // Two member pointers are chained: the first picks the window place within Settings, the
    // second the coordinate within that place.
    return {
        name,
        [place, member](Settings& s, std::string_view value) {
            long long parsed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            if (ec != std::errc() || end != value.data() + value.size()) return false;
            (s.*place).*member = static_cast<T>(parsed);
            return true;
        },
        [place, member](const Settings& s) { return std::to_string((s.*place).*member); },
    };
}

// Element number-1 of saverEnabled, as "saverEnabled.3".
Field<Settings> saverField(std::size_t number) {
    // A deque's push_back leaves existing elements where they are, so the c_str() pointers handed
    // out earlier stay valid. A vector could move its strings when it grows and leave those
    // pointers dangling. Each call adds a name, which is why the table is built just once, by
    // settingsFields.
    static std::deque<std::string> names;  // keeps each name where it is
    names.push_back("saverEnabled." + std::to_string(number));
    return {
        names.back().c_str(),
        [number](Settings& s, std::string_view value) {
            if (value != "0" && value != "1") return false;
            // Numbers on the command line start at 1 and the array at 0, so saverEnabled.3 is
            // element 2. The number must be at least 1, which the loop in makeSettingsFields
            // ensures.
            s.saverEnabled[number - 1] = value == "1" ? 1 : 0;
            return true;
        },
        [number](const Settings& s) { return std::to_string(s.saverEnabled[number - 1]); },
    };
}

std::vector<Field<Settings>> makeSettingsFields() {
    std::vector<Field<Settings>> fields = {
        number("minimizeAtStart", &Settings::minimizeAtStart),
        number("clockInterval", &Settings::clockInterval),
        number("language", &Settings::language),
        number("alwaysOnTop", &Settings::alwaysOnTop),
        number("passwordEnabled", &Settings::passwordEnabled),
        number("saverIdleMinutes", &Settings::saverIdleMinutes),
        number("listAtExit", &Settings::listAtExit),
        number("listAtStart", &Settings::listAtStart),
        number("mouseFocus", &Settings::mouseFocus),
        number("activateCornerOn", &Settings::activateCornerOn),
        number("blockCornerOn", &Settings::blockCornerOn),
        number("activateCornerX", &Settings::activateCornerX),
        number("activateCornerY", &Settings::activateCornerY),
        number("blockCornerX", &Settings::blockCornerX),
        number("blockCornerY", &Settings::blockCornerY),
        number("eyesCount", &Settings::eyesCount),
        number("wormCount", &Settings::wormCount),
        number("wormThickLines", &Settings::wormThickLines),
        number("swarmCount", &Settings::swarmCount),
        number("swarmHunted", &Settings::swarmHunted),
        number("swarmSpeed", &Settings::swarmSpeed),
        number("swarmThickLines", &Settings::swarmThickLines),
        number("swarmColorChange", &Settings::swarmColorChange),
        number("puzzleSlow", &Settings::puzzleSlow),
        number("puzzlePartSize", &Settings::puzzlePartSize),
        number("torchSize", &Settings::torchSize),
        {
            "password",
            [](Settings& s, std::string_view value) {
                // Counted in bytes of the argument, before any digest is made.
                if (value.size() > MaxPasswordLength) return false;
                // "password=" with nothing after it removes the stored password instead of storing
                // a digest of an empty one.
                if (value.empty()) {
                    clearPassword(s);
                    return true;
                }
                return setPassword(s, value);
            },
            [](const Settings& s) { return std::string(hasPassword(s) ? "stored" : ""); },
        },
        placeField("mainWindowPos.x", &Settings::mainWindowPos, &WindowPos::x),
        placeField("mainWindowPos.y", &Settings::mainWindowPos, &WindowPos::y),
        placeField("mainWindowPos.cx", &Settings::mainWindowPos, &WindowPos::cx),
        placeField("mainWindowPos.cy", &Settings::mainWindowPos, &WindowPos::cy),
    };
    // Runs from 1 up to and including SaverSlots, giving one entry for each slot after the fixed
    // fields.
    for (std::size_t number = 1; number <= SaverSlots; ++number) fields.push_back(saverField(number));
    return fields;
}

const std::vector<Field<Settings>>& settingsFields() {
    // Built on the first call and then shared, so the name storage in saverField is filled once.
    static const std::vector<Field<Settings>> fields = makeSettingsFields();
    return fields;
}

// The same kind of table for event records. `text` comes last, so in a listed line a text
// containing spaces follows all the numeric fields.
const std::vector<Field<EventRecord>>& eventFields() {
    static const std::vector<Field<EventRecord>> fields = {
        number("day", &EventRecord::day),
        number("month", &EventRecord::month),
        number("year", &EventRecord::year),
        number("hour", &EventRecord::hour),
        number("minute", &EventRecord::minute),
        number("warnDayBefore", &EventRecord::warnDayBefore),
        number("warnHourBefore", &EventRecord::warnHourBefore),
        number("wholeDay", &EventRecord::wholeDay),
        number("startProgram", &EventRecord::startProgram),
        number("everyMonth", &EventRecord::everyMonth),
        number("onMonday", &EventRecord::onMonday),
        number("onTuesday", &EventRecord::onTuesday),
        number("onWednesday", &EventRecord::onWednesday),
        number("onThursday", &EventRecord::onThursday),
        number("onFriday", &EventRecord::onFriday),
        number("onSaturday", &EventRecord::onSaturday),
        number("onSunday", &EventRecord::onSunday),
        number("everyYear", &EventRecord::everyYear),
        number("sound", &EventRecord::sound),
        number("deleted", &EventRecord::deleted),
        number("lastDay", &EventRecord::lastDay),
        number("lastMonth", &EventRecord::lastMonth),
        number("lastYear", &EventRecord::lastYear),
        {
            "text",
            [](EventRecord& r, std::string_view value) {
                // The length limit applies to the converted text, since that is what is stored:
                // "é" is two bytes in UTF-8 but one in code page 850. Text that can't be converted
                // is refused.
                const auto cp850 = utf8ToCp850(value);
                if (!cp850 || cp850->size() > MaxTextLength) return false;
                setRecordText(r, *cp850);
                return true;
            },
            [](const EventRecord& r) { return cp850ToUtf8(recordText(r)); },
        },
    };
    return fields;
}

// Applies the arguments from left to right, so a repeated field keeps its last value. It stops at
// the first bad one, with the earlier fields already set in the record; both callers then exit
// without writing it.
template <class Record>
bool applyFields(Record& record, const std::vector<Field<Record>>& fields, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Splits at the first equals sign, so "text=a=b" gives the name "text" and the value
        // "a=b".
        const auto eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const Field<Record>* field = nullptr;
        for (const auto& f : fields)
            if (name == f.name) field = &f;
        // The order of these tests matters: without an equals sign eq is npos, and eq + 1 would
        // wrap to 0 and pass the whole argument as the value.
        if (eq == std::string_view::npos || field == nullptr || !field->set(record, arg.substr(eq + 1))) {
            std::fprintf(stderr, "quillo_fixture: bad field '%s'\n", argv[i]);
            return false;
        }
    }
    return true;
}

// The mode decides whether an existing file is replaced ("wb") or extended ("ab"). Returns true
// only if every byte was written and the file closed without error.
bool writeBytes(const char* path, const char* mode, const std::uint8_t* bytes, std::size_t size) {
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // Output is buffered, so a full disk may show up only when fclose flushes. Closing in a
    // statement of its own also releases the file after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "quillo_fixture: cannot write %s\n", path);
    return written && closed;
}

int listEvents(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    RecordBytes bytes{};
    // Reads one fixed-size record at a time and ends at the first read that comes up short, so an
    // empty file prints nothing and returns 0.
    while (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
        const EventRecord record = decodeRecord(bytes.data());
        std::string line;
        for (const auto& f : eventFields()) line += std::string(line.empty() ? "" : " ") + f.name + "=" + f.get(record);
        std::printf("%s\n", line.c_str());
    }
    std::fclose(file);
    return 0;
}

}  // namespace

// Exit codes: 0 for success, 1 when a file can't be opened or written, 2 for a wrong command or
// field.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillo_fixture settings|event|list FILE [field=value ...]\n");
        return 2;
    }
    const std::string_view what = argv[1];
    const char* path = argv[2];
    if (what == "settings") {
        Settings settings;
        // The fields start at argv[3]. They are applied before the file is opened, so a bad one
        // leaves an existing file untouched; with none given, the defaults are written.
        if (!applyFields(settings, settingsFields(), argc - 3, argv + 3)) return 2;
        const auto bytes = encodeSettings(settings);
        return writeBytes(path, "wb", bytes.data(), bytes.size()) ? 0 : 1;
    }
    if (what == "event") {
        EventRecord record;
        if (!applyFields(record, eventFields(), argc - 3, argv + 3)) return 2;
        const RecordBytes bytes = encodeRecord(record);
        // Appending lets repeated calls build up a file of several events, in call order.
        return writeBytes(path, "ab", bytes.data(), bytes.size()) ? 0 : 1;
    }
    if (what == "list" && argc == 3) return listEvents(path);
    if (what == "show-settings" && argc == 3) {
        std::FILE* file = std::fopen(path, "rb");
        if (file == nullptr) {
            std::perror(path);
            return 1;
        }
        std::vector<std::uint8_t> bytes(4096);
        // The size argument is read before resize runs, so up to 4096 bytes are asked for and the
        // vector then shrinks to what arrived. decodeSettings thus sees the real length, not zero
        // padding.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        Settings settings;
        decodeSettings(settings, bytes);
        std::string line;
        for (const auto& f : settingsFields()) line += std::string(line.empty() ? "" : " ") + f.name + "=" + f.get(settings);
        std::printf("%s\n", line.c_str());
        return 0;
    }
    std::fprintf(stderr, "quillo_fixture: unknown command '%s'\n", argv[1]);
    return 2;
}
