/*
 * Reads, replaces, appends, deletes, searches and sorts records of the event file, looking the
 * file up anew in each call. CurrentIndex, CurrentEvent, SharedText and PurgePending carry
 * arguments and results between calls. Replacing and appending write at a record's offset in the
 * file, while deleting and sorting collect the records that stay and hand them to EventRewrite.
 * Either way forgetHeldEventFile comes before the write, so that no later reader takes the content
 * held until then.
 */
#include "core/event_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/event_file.h"
#include "core/event_sort.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/rewrite.h"

namespace quillo {

namespace {

// A negative file size divides to a count of zero or less, so no index passes then.
bool indexWithin(std::int64_t count) { return CurrentIndex >= 0 && CurrentIndex < count; }

off_t recordOffset(std::int64_t index) {
    return static_cast<off_t>(index * static_cast<std::int64_t>(RecordSize));
}

// Marks the entries in memory only, since their indexes may no longer match the file. saveEvents
// would write these marks out, so loadEvents has to run before it.
void markWholeTable() {
    for (EventRecord& r : EventTable) r.deleted = 1;
}

void sortEvents(Owner owner, SortOrder sortOrder) {
    if (loadEvents(owner) == LoadResult::Failed) return;  // never sort a stale table
    if (EventTable.empty()) return;
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        removeTempFile();
        return;
    }
    EventRewrite rewrite;
    if (!rewrite) {
        showError(owner, TempFailed);
        return;
    }

    std::vector<std::size_t> order;
    const bool placed = sortOrder(EventTable, order);
    // Records beyond what the table can hold stay behind the sorted ones.
    std::vector<EventRecord> beyond;
    bool readBeyond = true;
    // Only a full table can have left records behind; they start at index 32767. When the order
    // failed this read is skipped and readBeyond stays true, so the message below depends on
    // `placed` alone.
    if (placed && EventTable.size() >= static_cast<std::size_t>(MaxRecords)) {
        FileHandle file = openForReading(*path);
        readBeyond = file && readRecordsFrom(file.fd(), MaxRecords, beyond);
    }
    if (!placed || !readBeyond) {
        rewrite.abandon();
        markWholeTable();
        showError(owner, placed ? ReadFailed : SortAbandoned);
        return;
    }

    std::vector<const EventRecord*> keep;
    keep.reserve(order.size() + beyond.size());
    for (std::size_t i : order) keep.push_back(&EventTable[i]);
    // The sort orders already leave marked records out, but these never went through one and are
    // filtered here. They keep their file order.
    for (const EventRecord& r : beyond)
        if (!isMarked(r)) keep.push_back(&r);
    forgetHeldEventFile();
    const RewriteResult result = rewrite.complete(*path, keep);
    // `keep` points into EventTable, so marking before complete would hand it records with deleted
    // set to 1.
    markWholeTable();
    if (result != RewriteResult::Done) showCopyFailed(owner);
}

}  // namespace

// A yearly event on 12.05.1998 becomes day 12, month 5, year 0; with a weekday flag as well, all
// three become 0. Any nonzero weekday flag counts here, whereas wholeDay and everyYear must be
// exactly 1.
void normalizeEvent(EventRecord& r) {
    if (r.wholeDay == 1) {
        r.hour = 0;
        r.minute = 0;
        r.warnHourBefore = 0;
    }
    if (r.everyYear == 1) r.year = 0;
    bool anyWeekday = false;
    for (int w = 0; w < 7; ++w) anyWeekday = anyWeekday || weekdayFlag(r, w) != 0;
    if (anyWeekday) {
        r.year = 0;
        r.month = 0;
        r.day = 0;
    }
}

int readEvent(Owner owner) {
    const auto path = lookUpFile(EventFileName);
    if (!path) return 1;
    FileHandle file = openForReading(*path);
    if (!file) {
        showError(owner, ReadFailed);
        return 0;
    }
    const std::int64_t count = fileSize(file.fd()) / static_cast<std::int64_t>(RecordSize);
    if (!indexWithin(count)) {
        showError(owner, EventMissing);
        return 0;
    }
    RecordBytes bytes{};
    if (pread(file.fd(), bytes.data(), RecordSize, recordOffset(CurrentIndex)) != static_cast<ssize_t>(RecordSize)) {
        showError(owner, ReadFailed);
        return 0;
    }
    // Reached only after a full read, so a failure leaves CurrentEvent as it was.
    CurrentEvent = decodeRecord(bytes.data());
    return 1;
}

int replaceEvent(Owner owner) {
    // Changes the global CurrentEvent itself, even when no file is found or the write fails.
    normalizeEvent(CurrentEvent);
    const auto path = lookUpFile(EventFileName);
    if (!path) return 1;
    FileHandle file(::open(path->c_str(), O_RDWR | O_CLOEXEC));
    if (!file) {
        showError(owner, OpenFailed);
        return 0;
    }
    const std::int64_t count = fileSize(file.fd()) / static_cast<std::int64_t>(RecordSize);
    if (!indexWithin(count)) {
        showError(owner, EventMissingOnReplace);
        return 0;
    }
    // In place, with a journal: a process killed in the middle leaves the
    // old record or the new one.
    const RecordBytes bytes = encodeRecord(CurrentEvent);
    forgetHeldEventFile();
    const bool written = overwriteInPlace(file.fd(), *path, recordOffset(CurrentIndex), bytes);
    if (!file.close() || !written) {
        showError(owner, WriteFailed);
        return 0;
    }
    return 1;
}

void appendEvent(Owner owner, const EventRecord& record) {
    const auto found = lookUpFile(EventFileName);
    const std::string path = found ? *found : std::string(EventFileName);
    FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!file) {
        showError(owner, WriteFailed);
        return;
    }
    const std::int64_t size = fileSize(file.fd());
    const std::int64_t count = size / static_cast<std::int64_t>(RecordSize);
    if (size < 0) {
        showError(owner, WriteFailed);
        return;
    }
    if (count >= MaxRecords) {
        showError(owner, FileFull);
        return;
    }
    // The new record starts on a record boundary, over any trailing remainder.
    // What it covers is kept, so that a failed write (a full disk) can cut
    // the file back to exactly what it was.
    const std::int64_t boundary = count * static_cast<std::int64_t>(RecordSize);
    // With 400 bytes in the file, count is 2, boundary 336 and `covered` takes the last 64 bytes.
    // After a failed write those 64 go back to 336 and the file is cut to 400.
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(size - boundary));
    if (!covered.empty() &&
        pread(file.fd(), covered.data(), covered.size(), boundary) != static_cast<ssize_t>(covered.size())) {
        showError(owner, WriteFailed);
        return;
    }
    const RecordBytes bytes = encodeRecord(record);
    forgetHeldEventFile();
    const bool written = writeAllAt(file.fd(), bytes, boundary) && fdatasync(file.fd()) == 0;
    if (!written) {
        writeAllAt(file.fd(), covered, boundary);
        if (ftruncate(file.fd(), static_cast<off_t>(size)) == 0) fdatasync(file.fd());
    }
    if (!file.close() || !written) showError(owner, WriteFailed);
}

void deleteEvent(Owner owner) {
    // No record has index -1, so a pending purge drops just the marked records. The request is
    // cleared before the file is looked up and does not survive a failure below; CurrentIndex
    // stays -1, which readEvent and replaceEvent refuse.
    if (PurgePending == 1) CurrentIndex = -1;
    PurgePending = 0;
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        showCopyFailed(owner);
        removeTempFile();
        return;
    }
    FileHandle file = openForReading(*path);
    if (!file) {
        showError(owner, ReadFailed);
        return;
    }
    EventRewrite rewrite;
    if (!rewrite) {
        showError(owner, TempFailedOnDelete);
        return;
    }
    const auto keep = readForRewrite(owner, std::move(file), rewrite, [](std::int64_t i, EventRecord& r) {
        return i != CurrentIndex && !isMarked(r);
    });
    if (!keep) return;
    forgetHeldEventFile();
    if (rewrite.complete(*path, *keep) != RewriteResult::Done) showCopyFailed(owner);
}

// Searches from record 0 each time and leaves CurrentIndex alone when nothing matches. The
// comparison is by bytes, so case matters and SharedText must be in code page 850 like the record
// texts.
void findEvent(Owner owner) {
    const auto path = lookUpFile(EventFileName);
    if (!path) return;
    FileHandle file = openForReading(*path);
    if (!file) {
        showError(owner, ReadFailed);
        return;
    }
    const std::string_view pattern(SharedText, strnlen(SharedText, SharedTextSize));
    RecordReader reader(file.fd());
    EventRecord r;
    // Marked records are counted too, which keeps `i` the position in the file that readEvent
    // expects.
    for (std::int32_t i = 0; reader.next(r); ++i) {
        if (!isMarked(r) && recordText(r).find(pattern) != std::string_view::npos) {
            CurrentIndex = i;
            return;
        }
    }
}

void sortEventsByText(Owner owner) { sortEvents(owner, textSortOrder); }

// A one-time event in the year 6000 lies above dateSortOrder's highest key, so the sort ends with
// SortAbandoned before anything is passed to complete.
void sortEventsByDate(Owner owner) { sortEvents(owner, dateSortOrder); }

}  // namespace quillo
