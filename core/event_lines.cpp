#include "core/event_lines.h"

#include <cstdio>
#include <cstring>

#include "core/codepage.h"
#include "core/file_io.h"

namespace quillo {

namespace {

void putTwo(char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// The line's first 17 characters, "dd.mm.yyyy hh:mm ", written directly: a
// full list formats 32767 of them. Fields too wide for their columns go
// through printf, which widens the column as it must. Gives the length.
int writeDateTime(const EventRecord& r, char (&prefix)[40]) {
    if (r.day > 99 || r.month > 99 || r.year > 9999 || r.hour > 99 || r.minute > 99) {
        if (isWeekly(r)) return std::snprintf(prefix, sizeof prefix, "--.--.---- %02d:%02d ", r.hour, r.minute);
        if (r.everyYear == 1)
            return std::snprintf(prefix, sizeof prefix, "%02d.%02d.---- %02d:%02d ", r.day, r.month, r.hour, r.minute);
        if (r.everyMonth == 1)
            return std::snprintf(prefix, sizeof prefix, "%02d.--.---- %02d:%02d ", r.day, r.hour, r.minute);
        return std::snprintf(prefix, sizeof prefix, "%02d.%02d.%04d %02d:%02d ", r.day, r.month, r.year, r.hour,
                             r.minute);
    }
    std::memcpy(prefix, "--.--.---- --:-- ", 18);
    if (!isWeekly(r)) {
        const bool yearly = r.everyYear == 1, monthly = r.everyMonth == 1;
        putTwo(prefix, r.day);
        if (yearly || !monthly) putTwo(prefix + 3, r.month);  // yearly wins over monthly
        if (!yearly && !monthly) {
            putTwo(prefix + 6, r.year / 100);
            putTwo(prefix + 8, r.year % 100);
        }
    }
    putTwo(prefix + 11, r.hour);
    putTwo(prefix + 14, r.minute);
    return 17;
}

// The whole line's date and time into `prefix`; gives its length.
int writeEventDateTime(const EventRecord& r, char (&prefix)[40]) {
    const int length = writeDateTime(r, prefix);
    if (r.wholeDay == 1) {
        // The time's digits, counted from the end: "hh:mm ".
        for (int back : {6, 5, 3, 2}) prefix[length - back] = '-';
    }
    return length;
}

}  // namespace

std::string eventDateTime(const EventRecord& r) {
    char prefix[40];
    const int length = writeEventDateTime(r, prefix);
    return std::string(prefix, static_cast<std::size_t>(length));
}

std::string eventListLine(const EventRecord& r, int language) {
    if (isMarked(r)) return pick(MarkedLine, language);
    char prefix[40];
    const int length = writeEventDateTime(r, prefix);
    std::string line(prefix, static_cast<std::size_t>(length));
    line += cp850ToUtf8(recordText(r));
    return line;
}

std::vector<std::string> readEventListLines(Owner owner, int language) {
    std::vector<std::string> lines;
    const auto path = lookUpFile(EventFileName);
    if (!path) return lines;
    FileHandle file = openForReading(*path);
    if (!file) {
        showGermanError(owner, ListReadFailed);
        return lines;
    }
    RecordReader reader(file.fd());
    EventRecord r;
    while (reader.next(r)) lines.push_back(eventListLine(r, language));
    if (reader.failed()) showGermanError(owner, ListReadFailed);
    return lines;
}

}  // namespace quillo
