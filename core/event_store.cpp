#include "core/event_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "core/event_table.h"
#include "core/file_io.h"

namespace quillo {

void showCopyFailed(Owner owner) {
    // This one exists in German only and carries "FEHLER" in both languages.
    showMessage(owner, ErrorTitle.de, CopyFailed.de, MessageButton::Ok);
}

namespace {

bool indexWithin(std::int64_t count) { return CurrentIndex >= 0 && CurrentIndex < count; }

off_t recordOffset(std::int64_t index) {
    return static_cast<off_t>(index * static_cast<std::int64_t>(RecordSize));
}

FileHandle createTempFile() {
    return FileHandle(::open(TempFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

// The records to write, in order, without copying them.
using RecordList = std::vector<const EventRecord*>;

RecordList listOf(const std::vector<EventRecord>& records) {
    RecordList list;
    list.reserve(records.size());
    for (const EventRecord& r : records) list.push_back(&r);
    return list;
}

std::vector<std::uint8_t> encodeRecords(const RecordList& records) {
    std::vector<std::uint8_t> bytes(records.size() * RecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(*records[i], bytes.data() + i * RecordSize);
    return bytes;
}

// Rewrite steps 2 to 5 on a "Quillo!.tmp" that step 1 has created: the kept
// records go into it and it is renamed over the event file, which puts it in
// place and removes it in one step. Where that cannot be done or would change
// what the event file is, replaceFile finds the other way, and
// "Quillo!.tmp" is removed afterwards. The event file is never partly written.
RewriteResult finishRewrite(FileHandle temp, const std::string& eventPath, const RecordList& keep) {
    StagingFile staging{std::move(temp), TempFileName};
    const bool replaced = replaceFile(eventPath, encodeRecords(keep), &staging);
    if (!staging.renamed) removeTempFile();
    return replaced ? RewriteResult::Done : RewriteResult::CopyFailed;
}

void markWholeTable() {
    for (EventRecord& r : EventTable) r.deleted = 1;
}

// A sort takes only the value 1 as marked: a record with any other value in
// the flag (from a damaged or foreign file) is sorted and written as it is.
bool isDone(const EventRecord& r) { return r.deleted == 1; }

using SortOrder = bool (*)(const std::vector<EventRecord>&, std::vector<std::size_t>&);

void sortEvents(Owner owner, SortOrder sortOrder) {
    if (loadEvents(owner) == LoadResult::Failed) return;  // never sort a stale table
    if (EventTable.empty()) return;
    const auto path = lookUpFile(EventFileName);
    if (!path) {
        removeTempFile();
        return;
    }
    FileHandle temp = createTempFile();
    if (!temp) {
        showError(owner, TempFailedOnSort);
        return;
    }

    std::vector<std::size_t> order;
    const bool placed = sortOrder(EventTable, order);
    // Records beyond what the table can hold stay behind the sorted ones.
    std::vector<EventRecord> beyond;
    bool readBeyond = true;
    if (placed && EventTable.size() >= static_cast<std::size_t>(MaxRecords)) {
        FileHandle file = openForReading(*path);
        readBeyond = file && readRecordsFrom(file.fd(), MaxRecords, beyond);
    }
    if (!placed || !readBeyond) {
        temp.close();
        removeTempFile();
        markWholeTable();
        showError(owner, placed ? ReadFailed : SortAbandoned);
        return;
    }

    RecordList keep;
    keep.reserve(order.size() + beyond.size());
    for (std::size_t i : order) keep.push_back(&EventTable[i]);
    for (const EventRecord& r : beyond)
        if (!isDone(r)) keep.push_back(&r);
    const RewriteResult result = finishRewrite(std::move(temp), *path, keep);
    markWholeTable();
    if (result != RewriteResult::Done) showCopyFailed(owner);
}

}  // namespace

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

void removeTempFile() { ::unlink(TempFileName); }

std::optional<std::vector<EventRecord>> readForRewrite(
    Owner owner, FileHandle file, FileHandle& temp, const std::function<bool(std::int64_t, EventRecord&)>& keep) {
    RecordReader reader(file.fd());
    std::vector<EventRecord> kept;
    EventRecord r;
    for (std::int64_t i = 0; reader.next(r); ++i)
        if (keep(i, r)) kept.push_back(r);
    const bool readAll = !reader.failed();
    file.close();
    if (!readAll) {
        temp.close();
        removeTempFile();
        showError(owner, ReadFailed);
        return std::nullopt;
    }
    return kept;
}

RewriteResult rewriteEvents(const std::string& eventPath, const std::vector<EventRecord>& keep) {
    FileHandle temp = createTempFile();
    if (!temp) return RewriteResult::TempFailed;
    return finishRewrite(std::move(temp), eventPath, listOf(keep));
}

FileHandle beginRewrite() { return createTempFile(); }

RewriteResult completeRewrite(FileHandle temp, const std::string& eventPath, const std::vector<EventRecord>& keep) {
    return finishRewrite(std::move(temp), eventPath, listOf(keep));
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
    CurrentEvent = decodeRecord(bytes.data());
    return 1;
}

int replaceEvent(Owner owner) {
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
    const RecordBytes bytes = encodeRecord(CurrentEvent);
    const bool written = pwrite(file.fd(), bytes.data(), RecordSize, recordOffset(CurrentIndex)) ==
                             static_cast<ssize_t>(RecordSize) &&
                         fdatasync(file.fd()) == 0;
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
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(size - boundary));
    if (!covered.empty() &&
        pread(file.fd(), covered.data(), covered.size(), boundary) != static_cast<ssize_t>(covered.size())) {
        showError(owner, WriteFailed);
        return;
    }
    const RecordBytes bytes = encodeRecord(record);
    const bool written = writeAllAt(file.fd(), bytes, boundary) && fdatasync(file.fd()) == 0;
    if (!written) {
        writeAllAt(file.fd(), covered, boundary);
        if (ftruncate(file.fd(), static_cast<off_t>(size)) == 0) fdatasync(file.fd());
    }
    if (!file.close() || !written) showError(owner, WriteFailed);
}

void deleteEvent(Owner owner) {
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
    FileHandle temp = createTempFile();
    if (!temp) {
        showError(owner, TempFailedOnDelete);
        return;
    }
    const auto keep = readForRewrite(owner, std::move(file), temp, [](std::int64_t i, EventRecord& r) {
        return i != CurrentIndex && r.deleted == 0;
    });
    if (!keep) return;
    if (finishRewrite(std::move(temp), *path, listOf(*keep)) != RewriteResult::Done) showCopyFailed(owner);
}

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
    for (std::int32_t i = 0; reader.next(r); ++i) {
        if (r.deleted == 0 && recordText(r).find(pattern) != std::string_view::npos) {
            CurrentIndex = i;
            return;
        }
    }
}

bool textSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    static constexpr std::string_view Ceiling = "\xFE\xFE\xFE\xFE";
    order.clear();
    std::vector<std::string_view> texts(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isDone(table[i])) continue;
        texts[i] = recordText(table[i]);
        // The pass algorithm only ever picks a text at or below four bytes 0xFE.
        if (texts[i] > Ceiling) return false;
        order.push_back(i);
    }
    // Views end at the text's zero, so they compare byte-wise unsigned like strcmp.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    return true;
}

bool dateSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    order.clear();
    std::vector<bool> done(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) done[i] = isDone(table[i]);

    // Takes every record not yet placed that `key` gives a key below
    // `ceiling` for, in the order of that key and, for equal keys, of the table.
    auto place = [&](auto key, std::uint64_t ceiling, bool ceilingIncluded) {
        std::vector<std::pair<std::uint64_t, std::size_t>> part;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (done[i]) continue;
            const std::optional<std::uint64_t> k = key(table[i]);
            if (!k || *k > ceiling || (*k == ceiling && !ceilingIncluded)) continue;
            part.emplace_back(*k, i);
            done[i] = true;
        }
        std::sort(part.begin(), part.end());  // the index breaks ties: stable
        for (const auto& [k, i] : part) order.push_back(i);
    };
    using Key = std::optional<std::uint64_t>;

    // Weekly events in table order.
    place([](const EventRecord& r) { return isWeekly(r) ? Key(0) : Key(); }, 0, true);
    // Monthly events by day, then yearly events by month and day. The pass
    // algorithm looks for keys below 50 (day and month); others fall through.
    place([](const EventRecord& r) { return r.everyMonth == 1 ? Key(r.day) : Key(); }, 50, false);
    place([](const EventRecord& r) { return r.everyYear == 1 ? Key(std::uint64_t(r.month) << 16 | r.day) : Key(); },
          std::uint64_t(50) << 16 | 50, false);
    // Everything else by year, month, day, hour and minute, packed into one
    // number. A record above the pass algorithm's starting key (5000, 13, 35,
    // 25, 61) can never be chosen: the pass algorithm ends in its pass limit.
    auto dated = [](const EventRecord& r) {
        return Key(std::uint64_t(r.year) << 48 | std::uint64_t(r.month) << 32 | std::uint64_t(r.day) << 16 |
                   std::uint64_t(r.hour) << 8 | r.minute);
    };
    const std::uint64_t start = std::uint64_t(5000) << 48 | std::uint64_t(13) << 32 | std::uint64_t(35) << 16 | 25 << 8 | 61;
    place(dated, start, true);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!done[i]) return false;
    return true;
}

void sortEventsByText(Owner owner) { sortEvents(owner, textSortOrder); }

void sortEventsByDate(Owner owner) { sortEvents(owner, dateSortOrder); }

}  // namespace quillo
