// Timings of the iCalendar exchange at 32767 records, the most an event file
// holds: the mapping alone (records to VCALENDAR text and back) and the two
// options on real files, reading and writing included.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/event_record.h"
#include "core/file_io.h"
#include "core/icalendar.h"

namespace {

using namespace quillo;
namespace fs = std::filesystem;

// Every kind of event in turn, with texts of some 40 characters.
std::vector<EventRecord> sampleEvents(int count) {
    std::vector<EventRecord> out;
    for (int i = 0; i < count; ++i) {
        EventRecord r;
        const int kind = i % 5;
        // Days stop at 28, so every generated date exists in every month, February included.
        r.day = static_cast<std::uint16_t>(1 + i % 28);
        r.month = static_cast<std::uint16_t>(1 + i % 12);
        r.year = static_cast<std::uint16_t>(1996 + i % 100);
        r.hour = static_cast<std::uint8_t>(i % 24);
        r.minute = static_cast<std::uint8_t>(i % 60);
        if (kind == 1) r.everyYear = 1, r.year = 0;
        if (kind == 2) r.everyMonth = 1, r.month = r.year = 0;
        if (kind == 3) {
            r.day = r.month = r.year = 0;
            // The two weekdays always differ, as 3 is no multiple of 7: for i = 8 they are 1 and
            // 4.
            weekdayFlag(r, i % 7) = 1;
            weekdayFlag(r, (i + 3) % 7) = 1;
        }
        if (kind == 4) r.wholeDay = 1, r.hour = r.minute = 0;
        // An hour's warning needs an hour above 0, so it still falls on the event's own day; a
        // day's warning needs a day above 1, so it stays in the same month. For i = 12, a monthly
        // event on day 13 at 12:12, both are set.
        r.warnHourBefore = kind != 4 && r.hour > 0 && i % 3 == 0;
        r.warnDayBefore = kind != 3 && r.day > 1 && i % 4 == 0;
        r.sound = i % 2;
        // The literal is split after \xe1 because the following e would otherwise be read as
        // another hex digit of the escape.
        const std::string text = "Termin Nr. " + std::to_string(i) + " bei M\x81ller und S\x94hne, Stra\xe1" "e 7";
        setRecordText(r, text);
        out.push_back(r);
    }
    return out;
}

// Built on the first call and then kept, so all benchmarks work on the same records.
const std::vector<EventRecord>& fullFile() {
    static const std::vector<EventRecord> records = sampleEvents(MaxRecords);
    return records;
}

// The import benchmarks read what the exporter wrote for these records, so the number of records
// to expect back is known.
const std::string& fullCalendar() {
    static const std::string text = exportCalendar(fullFile(), 0);
    return text;
}

void ExportMapping(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(exportCalendar(fullFile(), 0));
}
BENCHMARK(ExportMapping)->Unit(benchmark::kMillisecond);

void ImportMapping(benchmark::State& state) {
    for (auto _ : state) {
        const CalendarImport got = importCalendar(fullCalendar(), 0);
        // Only the number of records is compared, not their contents.
        if (got.records.size() != fullFile().size()) state.SkipWithError("records lost");
    }
}
BENCHMARK(ImportMapping)->Unit(benchmark::kMillisecond);

// A working directory of its own for the options.
struct Folder {
    Folder() {
        // The process id keeps simultaneous runs apart; a leftover directory of the same name is
        // emptied first.
        path = fs::temp_directory_path() / ("quillo-ics-bench-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~Folder() {
        // The working directory is put back before the folder is deleted, so the process never
        // stands in a removed directory.
        fs::current_path(previous);
        fs::remove_all(path);
    }
    fs::path path, previous;
};

void writeEventFile(const std::vector<EventRecord>& records) {
    std::ofstream out(EventFileName, std::ios::binary);
    for (const EventRecord& r : records) {
        const RecordBytes bytes = encodeRecord(r);
        out.write(reinterpret_cast<const char*>(bytes.data()), RecordSize);
    }
}

void ExportOption(benchmark::State& state) {
    Folder folder;
    writeEventFile(fullFile());
    for (auto _ : state)
        if (exportIcsFile("out.ics") != 0) state.SkipWithError("export failed");
    state.counters["bytes"] = static_cast<double>(fs::file_size("out.ics"));
}
BENCHMARK(ExportOption)->Unit(benchmark::kMillisecond);

void ImportOption(benchmark::State& state) {
    Folder folder;
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before the first import opens it.
    std::ofstream("in.ics", std::ios::binary) << fullCalendar();
    // The import's report of what it did goes nowhere while it is timed.
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    for (auto _ : state) {
        state.PauseTiming();
        // Removed outside the timing, so each import starts without the event file the previous
        // one left.
        fs::remove(EventFileName);
        state.ResumeTiming();
        if (importIcsFile("in.ics") != 0) state.SkipWithError("import failed");
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(null);
    state.counters["records"] = static_cast<double>(fs::file_size(EventFileName) / RecordSize);
}
BENCHMARK(ImportOption)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
