#include "core/outdated_events.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "core/codepage.h"
#include "core/event_file.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/rewrite.h"

namespace quillo {

std::uint32_t DeleteAllOutdated = 0;

namespace {

bool isOneTime(const EventRecord& r) {
    if (r.everyYear != 0 || r.everyMonth != 0) return false;
    for (int w = 0; w < 7; ++w)
        if (weekdayFlag(r, w) != 0) return false;
    return true;
}

// "05.03.1998 14.30 " (with wider fields for values beyond their digits).
std::string linePrefix(const EventRecord& r) {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "%02d.%02d.%04d %02d.%02d ", r.day, r.month, r.year, r.hour, r.minute);
    return prefix;
}

// The dialog's line in the code page of the text. It always fits SharedText
// whole (at most 26 + 80 bytes); the copy is bounded all the same.
void putIntoSharedText(const EventRecord& r) {
    const std::string line = linePrefix(r).append(recordText(r));
    std::snprintf(SharedText, SharedTextSize, "%s", line.c_str());
}

}  // namespace

bool isOutdated(const EventRecord& r, const ClockReading& now) {
    if (isMarked(r) || !isOneTime(r)) return false;
    return std::make_tuple(int(r.year), int(r.month), int(r.day), int(r.hour), int(r.minute)) <
           std::make_tuple(now.year, now.month, now.day, now.hour, now.minute);
}

std::string outdatedLine(const EventRecord& r) { return linePrefix(r) + cp850ToUtf8(recordText(r)); }

void scanOutdatedEvents(Owner owner, const ClockReading& now, OutdatedEventAsker& asker) {
    DeleteAllOutdated = 0;
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        removeTempFile();
        return;
    }
    // The whole file, also records beyond what the table can hold: as
    // another step has just read it, where the file is still that.
    std::vector<EventRecord> records;
    auto take = [&](const EventFileContent& content) {
        records.reserve(content.bytes.size() / RecordSize);
        for (std::size_t at = 0; at < content.bytes.size(); at += RecordSize)
            records.push_back(decodeRecord(content.bytes.data() + at));
    };
    if (const EventFileContent* held = heldEventFile(*path)) {
        take(*held);
    } else {
        FileHandle file = openForReading(*path);
        if (!file) {
            showError(owner, ReadFailed);
            return;
        }
        if (eventFileHeld()) {
            EventFileContent content;
            if (!readEventFileContent(file.fd(), *path, content)) {
                showError(owner, ReadFailed);
                return;
            }
            take(content);
            holdEventFile(std::move(content));
        } else {
            RecordReader reader(file.fd());
            EventRecord r;
            while (reader.next(r)) records.push_back(r);
            if (reader.failed()) {
                showError(owner, ReadFailed);
                return;
            }
        }
    }
    // With no outdated and no marked record nothing can go: the file is left
    // untouched, and no "Quillo!.tmp" is needed.
    if (std::none_of(records.begin(), records.end(),
                     [&](const EventRecord& r) { return isMarked(r) || isOutdated(r, now); }))
        return;
    // Before any question: a leftover "Quillo!.tmp" ends the scan here.
    EventRewrite rewrite;
    if (!rewrite) {
        showError(owner, TempFailed);
        return;
    }
    std::vector<EventRecord> keep;
    for (EventRecord& r : records) {
        if (isOutdated(r, now)) {
            putIntoSharedText(r);
            const int answer = DeleteAllOutdated == 0 ? asker.askAboutOutdatedEvent(outdatedLine(r)) : DeleteOutdated;
            if (answer == DeleteOutdated) r.deleted = 1;
        }
        if (!isMarked(r)) keep.push_back(r);
    }
    if (keep.size() == records.size()) {  // every outdated event kept: nothing to write
        rewrite.abandon();
        return;
    }
    // A failed rewrite leaves the event file as it was; it says so as the
    // delete operation does.
    forgetHeldEventFile();
    if (rewrite.complete(*path, keep) != RewriteResult::Done) showCopyFailed(owner);
}

}  // namespace quillo
