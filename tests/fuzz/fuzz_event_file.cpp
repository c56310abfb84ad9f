// Fuzzes the readers of "Quillo!.dat": the input is the event file. Besides
// surviving any content, the readers must agree on what the file holds:
// every whole record, decoded the same way, and nothing of a trailing
// remainder.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/calendar.h"
#include "core/clock.h"
#include "core/due_check.h"
#include "core/event_record.h"
#include "core/event_sort.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quillo;
using quillo::fuzz::fail;

namespace {

// hour, minute, second, hundredths, day, month, year, weekday
constexpr ClockReading FixedReadings[] = {
    {0, 0, 0, 0, 1, 1, 2000, 6},
    {12, 30, 15, 50, 29, 2, 2024, 4},
    {23, 59, 59, 99, 31, 12, 1999, 5},
};

void checkRecord(const std::uint8_t* bytes, const EventRecord& loaded) {
    const EventRecord r = decodeRecord(bytes);
    if (!(r == loaded)) fail("loadEvents and decodeRecord disagree");
    // Every byte of a record belongs to a field, so decoding loses nothing.
    if (std::memcmp(encodeRecord(r).data(), bytes, RecordSize) != 0) fail("record does not encode back to its bytes");

    const std::string_view text = recordText(r);
    if (text.data() != r.text.data() || text.size() > TextSize) fail("recordText outside the text field");
    if (text.find('\0') != std::string_view::npos) fail("recordText goes past the terminating zero");
    if (text.size() < TextSize && r.text[text.size()] != '\0') fail("recordText stops short of the terminating zero");
}

void checkDueEvents(const ClockReading& now) {
    int previous = -1;
    for (const DueEvent& d : collectDueEvents(EventTable, now)) {
        if (d.index <= previous || d.index >= static_cast<int>(EventTable.size()))
            fail("due events out of table order");
        if (!d.match.due || EventTable[static_cast<std::size_t>(d.index)].deleted == 1)
            fail("a record that is not due");
        previous = d.index;
    }
    hasEventOn(static_cast<unsigned>(now.day), static_cast<unsigned>(now.month), static_cast<unsigned>(now.year),
               nullptr);
}

void checkSortOrders() {
    // The sorts take only the flag 1 as marked.
    const std::size_t live = static_cast<std::size_t>(
        std::count_if(EventTable.begin(), EventTable.end(), [](const EventRecord& r) { return r.deleted != 1; }));
    std::vector<std::size_t> order;
    for (auto sortOrder : {textSortOrder, dateSortOrder}) {
        if (!sortOrder(EventTable, order)) continue;
        // Each live record exactly once.
        if (order.size() != live) fail("sort order loses or repeats records");
        std::vector<bool> seen(EventTable.size());
        for (std::size_t i : order) {
            if (i >= EventTable.size() || seen[i] || EventTable[i].deleted == 1) fail("sort order holds a wrong index");
            seen[i] = true;
        }
    }
    if (textSortOrder(EventTable, order))
        for (std::size_t k = 1; k < order.size(); ++k)
            if (compareTexts(recordText(EventTable[order[k - 1]]), recordText(EventTable[order[k]])) > 0)
                fail("text order not sorted");
}

// readEvent reads from the file itself, which may hold more records than the table.
void checkReadEvent(const std::uint8_t* data, std::int64_t count) {
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, count - 1, count,
                               std::int64_t{MaxRecords}}) {
        CurrentIndex = static_cast<std::int32_t>(index);
        CurrentEvent = EventRecord{};
        const bool within = index >= 0 && index < count;
        if (readEvent(nullptr) != (within ? 1 : 0)) fail("readEvent result wrong for the index");
        if (within && !(CurrentEvent == decodeRecord(data + index * static_cast<std::int64_t>(RecordSize))))
            fail("readEvent read another record");
    }
}

void checkFindEvent(const std::uint8_t* data, std::int64_t count, std::string_view pattern) {
    const std::size_t n = std::min(pattern.size(), SharedTextSize - 1);
    if (n > 0) std::memcpy(SharedText, pattern.data(), n);
    SharedText[n] = '\0';
    pattern = std::string_view(SharedText, strnlen(SharedText, SharedTextSize));

    CurrentIndex = -1;
    findEvent(nullptr);
    if (CurrentIndex == -1) return;
    if (CurrentIndex < 0 || CurrentIndex >= count) fail("findEvent gave an index outside the file");
    const EventRecord r = decodeRecord(data + static_cast<std::size_t>(CurrentIndex) * RecordSize);
    if (r.deleted == 1 || recordText(r).find(pattern) == std::string_view::npos) fail("findEvent found a wrong record");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterPrivateWorkDir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInputFile(EventFileName, {data, size});
    EventTable.clear();
    CurrentEvent = EventRecord{};
    CurrentIndex = 0;
    PurgePending = 0;
    SharedText[0] = '\0';

    const auto count = static_cast<std::int64_t>(size / RecordSize);
    if (loadEvents(nullptr) != LoadResult::Loaded) fail("loadEvents could not load a readable file");
    if (EventTable.size() != static_cast<std::size_t>(std::min<std::int64_t>(count, MaxRecords)))
        fail("loadEvents lost or invented records");
    for (std::size_t i = 0; i < EventTable.size(); ++i) checkRecord(data + i * RecordSize, EventTable[i]);

    checkSortOrders();

    // The fixed readings, and one at the first record's own date and time so
    // that the fuzzer can steer it.
    for (const ClockReading& now : FixedReadings) checkDueEvents(now);
    if (!EventTable.empty()) {
        const EventRecord& r = EventTable.front();
        checkDueEvents({r.hour, r.minute, 0, 0, r.day, r.month, r.year, dayOfWeek(r.year, r.month, r.day)});
    }

    checkReadEvent(data, count);

    // An empty pattern is in every text: the first live record. The trailing
    // remainder, which no reader takes as a record, makes a second pattern.
    checkFindEvent(data, count, {});
    std::int64_t firstLive = -1;
    for (std::int64_t i = 0; i < count && firstLive < 0; ++i)
        if (decodeRecord(data + i * static_cast<std::int64_t>(RecordSize)).deleted != 1) firstLive = i;
    if (CurrentIndex != firstLive) fail("findEvent with an empty pattern missed the first live record");
    const std::size_t whole = static_cast<std::size_t>(count) * RecordSize;
    checkFindEvent(data, count, {reinterpret_cast<const char*>(data) + whole, size - whole});
    return 0;
}
