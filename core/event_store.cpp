#include "core/event_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/event_table.h"
#include "core/file_io.h"

namespace quillo {

namespace {

void showCopyFailed(Owner owner) {
    // This one exists in German only and carries "FEHLER" in both languages.
    showMessage(owner, ErrorTitle.de, CopyFailed.de, MessageButton::Ok);
}

bool indexWithin(std::int64_t count) { return CurrentIndex >= 0 && CurrentIndex < count; }

off_t recordOffset(std::int64_t index) {
    return static_cast<off_t>(index * static_cast<std::int64_t>(RecordSize));
}

FileHandle createTempFile() {
    return FileHandle(::open(TempFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

bool writeRecords(int fd, const std::vector<EventRecord>& records) {
    std::vector<std::uint8_t> bytes(records.size() * RecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], bytes.data() + i * RecordSize);
    return writeAll(fd, bytes);
}

// Copies the content of the open file `from` into `to`.
bool copyContent(int from, int to) {
    if (lseek(from, 0, SEEK_SET) < 0) return false;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!writeAll(to, {buffer.data(), static_cast<std::size_t>(n)})) return false;
    }
}

// Rewrite steps 2 to 5 on a "Quillo!.tmp" that step 1 has created.
RewriteResult finishRewrite(FileHandle temp, const std::string& eventPath,
                            const std::vector<EventRecord>& keep) {
    if (!writeRecords(temp.fd(), keep) || !temp.close()) {
        removeTempFile();
        return RewriteResult::TempFailed;
    }
    FileHandle source = openForReading(TempFileName);
    const bool copied = source && replaceFile(eventPath, [&](int fd) { return copyContent(source.fd(), fd); });
    source.close();
    removeTempFile();
    return copied ? RewriteResult::Done : RewriteResult::CopyFailed;
}

void markWholeTable() {
    for (EventRecord& r : EventTable) r.deleted = 1;
}

bool isDone(const EventRecord& r) { return r.deleted != 0; }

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

    std::vector<EventRecord> keep;
    keep.reserve(order.size() + beyond.size());
    for (std::size_t i : order) keep.push_back(EventTable[i]);
    for (const EventRecord& r : beyond)
        if (!isDone(r)) keep.push_back(r);
    const RewriteResult result = finishRewrite(std::move(temp), *path, keep);
    markWholeTable();
    if (result == RewriteResult::TempFailed) showError(owner, TempFailedOnSort);
}

template <class Key>
void stableSortBy(const std::vector<EventRecord>& table, std::vector<std::size_t>& part, Key key) {
    std::stable_sort(part.begin(), part.end(), [&](std::size_t a, std::size_t b) { return key(table[a]) < key(table[b]); });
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

RewriteResult rewriteEvents(const std::string& eventPath, const std::vector<EventRecord>& keep) {
    FileHandle temp = createTempFile();
    if (!temp) return RewriteResult::TempFailed;
    return finishRewrite(std::move(temp), eventPath, keep);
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
    const RecordBytes bytes = encodeRecord(record);
    const bool written = pwrite(file.fd(), bytes.data(), RecordSize, recordOffset(count)) ==
                             static_cast<ssize_t>(RecordSize) &&
                         fdatasync(file.fd()) == 0;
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
    RecordReader reader(file.fd());
    std::vector<EventRecord> keep;
    EventRecord r;
    for (std::int64_t i = 0; reader.next(r); ++i)
        if (i != CurrentIndex && r.deleted == 0) keep.push_back(r);
    const bool readAll = !reader.failed();
    file.close();
    if (!readAll) {
        temp.close();
        removeTempFile();
        showError(owner, ReadFailed);
        return;
    }
    switch (finishRewrite(std::move(temp), *path, keep)) {
    case RewriteResult::Done: break;
    case RewriteResult::TempFailed: showError(owner, TempFailedOnDelete); break;
    case RewriteResult::CopyFailed: showCopyFailed(owner); break;
    }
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
    static constexpr char Ceiling[] = "\xFE\xFE\xFE\xFE";
    order.clear();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isDone(table[i])) continue;
        // The pass algorithm only ever picks a text at or below four bytes 0xFE.
        if (compareTexts(recordText(table[i]), Ceiling) > 0) return false;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareTexts(recordText(table[a]), recordText(table[b])) < 0;
    });
    return true;
}

bool dateSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    order.clear();
    std::vector<bool> done(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) done[i] = isDone(table[i]);

    auto takeAll = [&](auto belongs) {
        std::vector<std::size_t> part;
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!done[i] && belongs(table[i])) {
                part.push_back(i);
                done[i] = true;
            }
        return part;
    };
    auto append = [&](const std::vector<std::size_t>& part) { order.insert(order.end(), part.begin(), part.end()); };

    // Weekly events in table order.
    append(takeAll([](const EventRecord& r) { return isWeekly(r); }));
    // Monthly events by day; yearly events by month and day. A key the pass
    // algorithm starts above (50) is never taken here and falls through.
    auto monthly = takeAll([](const EventRecord& r) { return r.everyMonth == 1 && r.day < 50; });
    stableSortBy(table, monthly, [](const EventRecord& r) { return r.day; });
    append(monthly);
    auto yearly = takeAll([](const EventRecord& r) {
        return r.everyYear == 1 && std::make_pair(r.month, r.day) < std::make_pair<std::uint16_t, std::uint16_t>(50, 50);
    });
    stableSortBy(table, yearly, [](const EventRecord& r) { return std::make_pair(r.month, r.day); });
    append(yearly);
    // Everything else by date and time; a record above the starting key can
    // never be chosen and the pass algorithm ends in its pass limit.
    auto key = [](const EventRecord& r) { return std::make_tuple(r.year, r.month, r.day, int(r.hour), int(r.minute)); };
    auto rest = takeAll([](const EventRecord&) { return true; });
    const auto ceiling = std::make_tuple<std::uint16_t, std::uint16_t, std::uint16_t, int, int>(5000, 13, 35, 25, 61);
    for (std::size_t i : rest)
        if (key(table[i]) > ceiling) return false;
    stableSortBy(table, rest, key);
    append(rest);
    return true;
}

void sortEventsByText(Owner owner) { sortEvents(owner, textSortOrder); }

void sortEventsByDate(Owner owner) { sortEvents(owner, dateSortOrder); }

}  // namespace quillo
