// Timings of the event file operations at 100, 1000 and 32767 records, and the
// library's sorts side by side with the pass algorithms they replace. Before
// anything is timed, the library's sort orders are checked against the pass
// algorithms; a difference stops the run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/pass_sort.h"
#include "bench/sample_events.h"
#include "core/calendar.h"
#include "core/calendar_grid.h"
#include "core/due_check.h"
#include "core/event_record.h"
#include "core/event_sort.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/message.h"
#include "core/outdated_events.h"
#include "core/rewrite.h"

namespace {

using namespace quillo;
namespace fs = std::filesystem;

// ---- Surroundings ---------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "quillo_bench: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

void writeEventFile(int count) {
    const auto& bytes = sampleFile(count);
    std::ofstream out(EventFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail("cannot write the event file");
}

// A fresh temporary directory as the working directory, where the library
// finds "Quillo!.dat"; removed again with everything in it.
class ScratchDir {
public:
    ScratchDir() : previous_(fs::current_path()) {
        std::string name = (fs::temp_directory_path() / "quillo-bench-XXXXXX").string();
        if (!mkdtemp(name.data())) fail("cannot create a temporary directory");
        dir_ = name;
        fs::current_path(dir_);
    }
    ~ScratchDir() {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    fs::path previous_;
    fs::path dir_;
};

// Message boxes are only counted: any message means an operation went wrong.
class CountingPort : public MessagePort {
public:
    void showMessage(Owner, const std::string&, const std::string&, MessageButton) override { ++count; }
    int count = 0;
};

CountingPort messages;

void reportMessages(benchmark::State& state) {
    if (messages.count != 0) state.SkipWithError("the library showed a message box");
    messages.count = 0;
}

int records(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// ---- Benchmarks -----------------------------------------------------------

void BM_LoadEvents(benchmark::State& state) {
    ScratchDir scratch;
    writeEventFile(records(state));
    for (auto _ : state) {
        if (loadEvents(nullptr) != LoadResult::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(EventTable.data());
    }
    reportMessages(state);
}

void BM_CollectDueEvents(benchmark::State& state) {
    ScratchDir scratch;
    writeEventFile(records(state));
    loadEvents(nullptr);
    ClockReading now;  // Friday, 14 March 2025, 9:00
    now.year = 2025, now.month = 3, now.day = 14, now.weekday = 5, now.hour = 9;
    std::size_t due = 0;
    for (auto _ : state) {
        auto found = collectDueEvents(EventTable, now);
        due = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["due"] = static_cast<double>(due);
    reportMessages(state);
}

// One calendar month of day marks: 31 lookups, each reloading the file.
void BM_HasEventOnMonth(benchmark::State& state) {
    ScratchDir scratch;
    writeEventFile(records(state));
    int marked = 0;
    for (auto _ : state) {
        marked = 0;
        for (unsigned day = 1; day <= 31; ++day) marked += hasEventOn(day, 3, 2025, nullptr);
        benchmark::DoNotOptimize(marked);
    }
    state.counters["marked_days"] = marked;
    reportMessages(state);
}

// The library's rewrite with a pass algorithm's order: load, order, write
// back through "Quillo!.tmp".
void passSortEvents(SortOrder sortOrder) {
    if (loadEvents(nullptr) != LoadResult::Loaded) fail("load failed");
    std::vector<std::size_t> order;
    if (!sortOrder(EventTable, order)) fail("the pass algorithm abandoned the sample events");
    std::vector<EventRecord> keep;
    keep.reserve(order.size());
    for (std::size_t i : order) keep.push_back(EventTable[i]);
    EventRewrite rewrite;
    if (!rewrite || rewrite.complete(*lookUpFile(EventFileName), keep) != RewriteResult::Done) fail("rewrite failed");
}

template <typename Sort>
void timeSort(benchmark::State& state, Sort sort) {
    ScratchDir scratch;
    for (auto _ : state) {
        state.PauseTiming();
        writeEventFile(records(state));
        state.ResumeTiming();
        sort();
    }
    reportMessages(state);
}

void BM_SortEventsByText(benchmark::State& state) { timeSort(state, [] { sortEventsByText(nullptr); }); }
void BM_PassSortByText(benchmark::State& state) { timeSort(state, [] { passSortEvents(bench::passTextOrder); }); }
void BM_SortEventsByDate(benchmark::State& state) { timeSort(state, [] { sortEventsByDate(nullptr); }); }
void BM_PassSortByDate(benchmark::State& state) { timeSort(state, [] { passSortEvents(bench::passDateOrder); }); }

// The order alone, in memory, without the file work around it.
void timeOrder(benchmark::State& state, SortOrder sortOrder) {
    const auto& table = sampleEvents(records(state));
    std::vector<std::size_t> order;
    for (auto _ : state) benchmark::DoNotOptimize(sortOrder(table, order));
}

void BM_TextSortOrder(benchmark::State& state) { timeOrder(state, textSortOrder); }
void BM_PassTextOrder(benchmark::State& state) { timeOrder(state, bench::passTextOrder); }
void BM_DateSortOrder(benchmark::State& state) { timeOrder(state, dateSortOrder); }
void BM_PassDateOrder(benchmark::State& state) { timeOrder(state, bench::passDateOrder); }

// The outdated-event scan at start, before any sample event's date: with
// the sample's marked records it rewrites the file; without them nothing
// goes, and it only reads.
class KeepEveryEvent : public OutdatedEventAsker {
public:
    int askAboutOutdatedEvent(const std::string&) override { return KeepOutdated; }
};

void timeScan(benchmark::State& state, bool marked) {
    ScratchDir scratch;
    KeepEveryEvent asker;
    const ClockReading before = clockReadingAt(1, 1, 2020, 12, 0);
    for (auto _ : state) {
        state.PauseTiming();
        writeEventFile(records(state));
        if (!marked) {
            if (loadEvents(nullptr) != LoadResult::Loaded) fail("load failed");
            for (EventRecord& r : EventTable) r.deleted = 0;
            saveEvents(nullptr);
        }
        state.ResumeTiming();
        scanOutdatedEvents(nullptr, before, asker);
    }
    reportMessages(state);
}

void BM_OutdatedScanWithMarks(benchmark::State& state) { timeScan(state, true); }
void BM_OutdatedScanNothingToDrop(benchmark::State& state) { timeScan(state, false); }

BENCHMARK(BM_LoadEvents)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectDueEvents)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutdatedScanWithMarks)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutdatedScanNothingToDrop)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HasEventOnMonth)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
// The pass algorithms are quadratic: at full size a single run says enough.
BENCHMARK(BM_SortEventsByText)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSortByText)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSortByText)->Arg(MaxRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortEventsByDate)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSortByDate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassSortByDate)->Arg(MaxRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSortOrder)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassTextOrder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassTextOrder)->Arg(MaxRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateSortOrder)->Arg(100)->Arg(1000)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassDateOrder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassDateOrder)->Arg(MaxRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Start-up check -------------------------------------------------------

// The library's order must be the pass algorithm's, and both must agree on
// whether the table can be sorted at all. Gives the pass algorithm's order.
std::vector<std::size_t> checkOrder(const std::string& what, const std::vector<EventRecord>& table, SortOrder fast,
                                    SortOrder passes, bool placed) {
    std::vector<std::size_t> fastOrder, passOrder;
    const bool fastPlaced = fast(table, fastOrder);
    const bool passPlaced = passes(table, passOrder);
    if (fastPlaced != placed || passPlaced != placed)
        fail(what + ": expected the sort to " + (placed ? "succeed" : "be abandoned") + ", library " +
             (fastPlaced ? "succeeded" : "abandoned") + ", pass algorithm " + (passPlaced ? "succeeded" : "abandoned"));
    if (placed && fastOrder != passOrder) fail(what + ": the library's order differs from the pass algorithm's");
    return passOrder;
}

// The file the library's sort writes must hold the records in the pass order.
void checkSortedFile(const std::string& what, int count, void (*sort)(Owner), const std::vector<std::size_t>& order) {
    ScratchDir scratch;
    writeEventFile(count);
    sort(nullptr);
    if (loadEvents(nullptr) != LoadResult::Loaded) fail(what + ": cannot reload the sorted file");
    std::vector<EventRecord> expected;
    for (std::size_t i : order) expected.push_back(sampleEvents(count)[i]);
    if (EventTable != expected) fail(what + ": the sorted file differs from the pass algorithm's output");
}

EventRecord textOnly(const std::string& text, std::uint32_t deleted = 0) {
    EventRecord r;
    r.day = 1, r.month = 1, r.year = 2025;
    setRecordText(r, text);
    r.deleted = deleted;
    return r;
}

void checkSortsAgree() {
    for (int count : {100, 1000, static_cast<int>(MaxRecords)}) {
        const std::string what = std::to_string(count) + " sample events";
        const auto& table = sampleEvents(count);
        const auto byText = checkOrder(what + ", by text", table, textSortOrder, bench::passTextOrder, true);
        const auto byDate = checkOrder(what + ", by date", table, dateSortOrder, bench::passDateOrder, true);
        checkSortedFile(what + ", by text", count, sortEventsByText, byText);
        checkSortedFile(what + ", by date", count, sortEventsByDate, byDate);
    }

    // A text starting with 0xFF lies above every minimum a pass starts from.
    const std::vector<EventRecord> highText = {textOnly("Zahnarzt"), textOnly("\xFF" "Ende"), textOnly("Abend")};
    checkOrder("text beginning with 0xFF", highText, textSortOrder, bench::passTextOrder, false);
    checkOrder("text beginning with 0xFF, by date", highText, dateSortOrder, bench::passDateOrder, true);

    // Keys right at the starting minimums are still placed; one above is not.
    std::vector<EventRecord> edges = {textOnly("\xFE\xFE\xFE\xFE"), textOnly("Abend", 1), textOnly("Abend")};
    edges.push_back(textOnly("Monatlich"));
    edges.back().everyMonth = 1, edges.back().day = 60, edges.back().month = 0, edges.back().year = 0;
    edges.push_back(textOnly("J\x84hrlich"));
    edges.back().everyYear = 1, edges.back().month = 50, edges.back().day = 10, edges.back().year = 0;
    checkOrder("edge keys, by text", edges, textSortOrder, bench::passTextOrder, true);
    checkOrder("edge keys, by date", edges, dateSortOrder, bench::passDateOrder, true);
    edges.push_back(textOnly("Zukunft"));
    edges.back().year = 6000;
    checkOrder("year 6000, by date", edges, dateSortOrder, bench::passDateOrder, false);

    std::printf("Sort orders agree with the pass algorithms (100, 1000, %d records and edge cases).\n", MaxRecords);
}

}  // namespace

int main(int argc, char** argv) {
    setMessagePort(&messages);
    checkSortsAgree();
    if (messages.count != 0) fail("the library showed a message box during the check");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

namespace {

// One fill of the calendar's month as the dialog decides it: title,
// placement and the mark of every day, each looked up in the event file.
void BM_FillCalendar(benchmark::State& state) {
    ScratchDir scratch;
    writeEventFile(records(state));
    ClockReading now;  // Friday, 14 March 2025
    now.year = 2025, now.month = 3, now.day = 14, now.weekday = 5;
    int chosen = 0;
    for (auto _ : state) {
        const CalendarPlan plan = planCalendar(now.month, now.year, now, 0, nullptr);
        chosen = 0;
        for (bool c : plan.chosen) chosen += c ? 1 : 0;
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["chosen_days"] = chosen;
    reportMessages(state);
}

}  // namespace

BENCHMARK(BM_FillCalendar)->Arg(MaxRecords)->Unit(benchmark::kMillisecond);
