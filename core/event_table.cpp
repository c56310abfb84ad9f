#include "core/event_table.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "core/event_file.h"
#include "core/file_io.h"

namespace quillo {

std::vector<EventRecord> EventTable;
std::uint32_t EventTableGeneration = 0;
EventRecord CurrentEvent;
std::int32_t CurrentIndex = 0;
// 1 makes the next deleteEvent drop only marked records; that call resets it to 0.
std::uint32_t PurgePending = 0;
char SharedText[SharedTextSize] = {};
FileIdentity EventTableSource;

namespace {

// Makes EventTable `count` records long for a new load; false (after the
// message) where there is no memory for them. Reloading keeps the storage of
// the last load where it is large enough, so the calendar's load per day
// shown costs no fresh memory; an empty table has no storage.
bool sizeTableFor(Owner owner, std::size_t count) {
    ++EventTableGeneration;
    if (count == 0) {
        std::vector<EventRecord>().swap(EventTable);
        return true;
    }
    try {
        EventTable.resize(count);
    } catch (const std::bad_alloc&) {
        std::vector<EventRecord>().swap(EventTable);
        showError(owner, AllocationFailed);
        return false;
    }
    return true;
}

// Fills EventTable from the whole records of `content`, as far as the table
// can hold them.
LoadResult loadFrom(Owner owner, const EventFileContent& content) {
    EventTableSource = content.identity;
    const std::size_t count = std::min<std::size_t>(content.bytes.size() / RecordSize, MaxRecords);
    if (!sizeTableFor(owner, count)) return LoadResult::Failed;
    for (std::size_t i = 0; i < count; ++i) EventTable[i] = decodeRecord(content.bytes.data() + i * RecordSize);
    return LoadResult::Loaded;
}

}  // namespace

FileIdentity eventFileIdentity() {
    const auto path = lookUpFile(EventFileName);
    return path ? identityOfFile(*path) : FileIdentity{};
}

void (*EventTableSaved)() = nullptr;

bool readRecordsFrom(int fd, std::int64_t first, std::vector<EventRecord>& out) {
    // Used only for the record count. The records come in one block from the offset that lseek
    // sets.
    RecordReader reader(fd);
    if (reader.failed()) return false;
    // A file of exactly 32767 records has nothing from index 32767 on; that is a success with
    // `out` unchanged.
    if (first >= reader.count()) return true;
    if (lseek(fd, static_cast<off_t>(first * static_cast<std::int64_t>(RecordSize)), SEEK_SET) < 0)
        return false;
    const std::int64_t n = reader.count() - first;
    auto bytes = readUpTo(fd, static_cast<std::size_t>(n) * RecordSize);
    // If the file shrank meanwhile, this fails before anything is appended to `out`.
    if (!bytes || bytes->size() < static_cast<std::size_t>(n) * RecordSize) return false;
    out.reserve(out.size() + static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        out.push_back(decodeRecord(bytes->data() + static_cast<std::size_t>(i) * RecordSize));
    return true;
}

LoadResult loadEvents(Owner owner) {
    const auto path = lookUpFile(EventFileName);
    if (!path) return LoadResult::NotFound;
    // What another step has just read, where the file is still that.
    if (const EventFileContent* held = heldEventFile(*path)) return loadFrom(owner, *held);
    FileHandle file = openForReading(*path);
    if (!file) {
        showError(owner, ReadFailed);
        return LoadResult::Failed;
    }
    if (eventFileHeld()) {
        // The whole file, for the next step to take as well.
        EventFileContent content;
        bool read = false;
        try {
            read = readEventFileContent(file.fd(), *path, content);
        } catch (const std::bad_alloc&) {
            std::vector<EventRecord>().swap(EventTable);
            showError(owner, AllocationFailed);
            return LoadResult::Failed;
        }
        file.close();
        if (!read) {
            std::vector<EventRecord>().swap(EventTable);
            showError(owner, ReadFailed);
            return LoadResult::Failed;
        }
        const LoadResult result = loadFrom(owner, content);
        holdEventFile(std::move(content));
        return result;
    }
    EventTableSource = identityOfOpenFile(file.fd());
    RecordReader reader(file.fd());
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(reader.count(), MaxRecords));
    if (!sizeTableFor(owner, count)) return LoadResult::Failed;
    std::size_t n = 0;
    while (n < count && reader.next(EventTable[n])) ++n;
    if (n < count) {
        std::vector<EventRecord>().swap(EventTable);
        showError(owner, ReadFailed);
        return LoadResult::Failed;
    }
    return LoadResult::Loaded;
}

void saveEvents(Owner owner) {
    if (EventTable.empty()) return;
    const auto path = lookUpFile(EventFileName);
    if (!path) return;

    // A file made elsewhere may hold more records than the table can; those
    // stay in the file behind the table's records.
    std::vector<EventRecord> beyond;
    if (EventTable.size() >= static_cast<std::size_t>(MaxRecords)) {
        FileHandle file = openForReading(*path);
        if (!file || !readRecordsFrom(file.fd(), MaxRecords, beyond)) {
            showError(owner, WriteFailed);
            return;
        }
    }

    std::vector<std::uint8_t> bytes((EventTable.size() + beyond.size()) * RecordSize);
    std::uint8_t* out = bytes.data();
    for (const auto* part : {&EventTable, &beyond})
        for (const EventRecord& r : *part) {
            encodeRecord(r, out);
            out += RecordSize;
        }
    forgetHeldEventFile();
    const bool ok = replaceFile(*path, bytes);
    if (!ok) showError(owner, WriteFailed);
    if (EventTableSaved != nullptr) EventTableSaved();
}

}  // namespace quillo
