#include "core/event_lines.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/file_io.h"

namespace quillo {

std::string eventListLine(const EventRecord& r, int language) {
    if (r.deleted == 1) return pick(MarkedLine, language);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "%02d.%02d.%04d %02d:%02d ", r.day, r.month, r.year, r.hour, r.minute);
    if (r.everyMonth == 1) std::snprintf(prefix, sizeof prefix, "%02d.--.---- %02d:%02d ", r.day, r.hour, r.minute);
    if (r.everyYear == 1)
        std::snprintf(prefix, sizeof prefix, "%02d.%02d.---- %02d:%02d ", r.day, r.month, r.hour, r.minute);
    if (isWeekly(r)) std::snprintf(prefix, sizeof prefix, "--.--.---- %02d:%02d ", r.hour, r.minute);
    if (r.wholeDay == 1) {
        // Every form has the time's digits at these places.
        for (int i : {11, 12, 14, 15}) prefix[i] = '-';
    }
    return prefix + cp850ToUtf8(recordText(r));
}

std::vector<std::string> readEventListLines(Owner owner, int language) {
    std::vector<std::string> lines;
    const auto path = lookUpFile(EventFileName);
    if (!path) return lines;
    FileHandle file = openForReading(*path);
    if (!file) {
        showMessage(owner, ErrorTitle.de, ListReadFailed.de, MessageButton::Ok);
        return lines;
    }
    RecordReader reader(file.fd());
    EventRecord r;
    while (reader.next(r)) lines.push_back(eventListLine(r, language));
    if (reader.failed()) showMessage(owner, ErrorTitle.de, ListReadFailed.de, MessageButton::Ok);
    return lines;
}

}  // namespace quillo
