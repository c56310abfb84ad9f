// Timings of the iCalendar exchange at 32767 records, the most an event file
// holds: the mapping alone (records to VCALENDAR text and back) and the two
// options on real files, reading and writing included. Then the import of
// hostile files of up to 10 MB, each of which must be imported or refused
// within 2 s (bench/ics_memory measures the memory of the options).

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
        // The kind cycles through one-time, yearly, monthly, weekly and whole-day events; a date
        // field that does not apply to a kind is set back to 0 below.
        const int kind = i % 5;
        // Days stop at 28, so the date exists in whichever month it is paired with, February
        // included.
        r.day = static_cast<std::uint16_t>(1 + i % 28);
        r.month = static_cast<std::uint16_t>(1 + i % 12);
        r.year = static_cast<std::uint16_t>(1996 + i % 100);
        r.hour = static_cast<std::uint8_t>(i % 24);
        r.minute = static_cast<std::uint8_t>(i % 60);
        if (kind == 1) r.everyYear = 1, r.year = 0;
        if (kind == 2) r.everyMonth = 1, r.month = r.year = 0;
        if (kind == 3) {
            r.day = r.month = r.year = 0;
            // The two indexes are 3 apart modulo 7, so they are two different weekdays: i = 8 sets
            // flags 1 and 4.
            weekdayFlag(r, i % 7) = 1;
            weekdayFlag(r, (i + 3) % 7) = 1;
        }
        if (kind == 4) r.wholeDay = 1, r.hour = r.minute = 0;
        // A warning is set only where it stays within the same day (hour above 0) or month (day
        // above 1). For i = 12, a monthly event on day 13 at 12:12, both warnings are on.
        r.warnHourBefore = kind != 4 && r.hour > 0 && i % 3 == 0;
        r.warnDayBefore = kind != 3 && r.day > 1 && i % 4 == 0;
        r.sound = i % 2;
        // The literal is split after \xe1 because a hex escape takes in every hex digit that
        // follows, and the "e" would become part of it.
        const std::string text = "Termin Nr. " + std::to_string(i) + " bei M\x81ller und S\x94hne, Stra\xe1" "e 7";
        setRecordText(r, text);
        out.push_back(r);
    }
    return out;
}

const std::vector<EventRecord>& fullFile() {
    // Built on the first call and kept until the program ends, so the benchmarks share the same
    // records and can hold references to them.
    static const std::vector<EventRecord> records = sampleEvents(MaxRecords);
    return records;
}

const std::string& fullCalendar() {
    static const std::string text = exportCalendar(fullFile(), 0);
    return text;
}

void ExportMapping(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(exportCalendar(fullFile(), 0));
}
BENCHMARK(ExportMapping)->Unit(benchmark::kMillisecond);

void ImportMapping(benchmark::State& state) {
    const std::string& text = fullCalendar();  // made before the clock runs
    for (auto _ : state) {
        const CalendarImport got = importCalendar(text, 0);
        // Only the number of records is compared, which is enough to notice an import that drops
        // events or stops early. The result is destroyed inside the loop, so freeing it counts
        // towards the time.
        if (got.records.size() != fullFile().size()) state.SkipWithError("records lost");
    }
}
BENCHMARK(ImportMapping)->Unit(benchmark::kMillisecond);

// A working directory of its own for the options.
struct Folder {
    // The options are given bare file names, so the working directory decides which files they
    // touch. It belongs to the whole process: two of these may only be nested, not interleaved.
    // The process id keeps concurrent runs apart, and a leftover folder of the same name is
    // cleared first.
    Folder() {
        path = fs::temp_directory_path() / ("quillo-ics-bench-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~Folder() {
        // Step out of the folder before deleting it, so the process is not left in a directory
        // that no longer exists.
        fs::current_path(previous);
        fs::remove_all(path);
    }
    fs::path path, previous;
};

void writeEventFile(const std::vector<EventRecord>& records) {
    std::ofstream out(EventFileName, std::ios::binary);
    for (const EventRecord& r : records) {
        const RecordBytes bytes = encodeRecord(r);
        // Records follow one another at RecordSize bytes each, with no header. The stream closes
        // on return, so the file is complete before an option opens it.
        out.write(reinterpret_cast<const char*>(bytes.data()), RecordSize);
    }
}

void ExportOption(benchmark::State& state) {
    Folder folder;
    writeEventFile(fullFile());
    for (auto _ : state)
        if (exportIcsFile("out.ics") != 0) state.SkipWithError("export failed");
    // Read here because the folder and the file in it disappear when the function returns.
    state.counters["bytes"] = static_cast<double>(fs::file_size("out.ics"));
}
BENCHMARK(ExportOption)->Unit(benchmark::kMillisecond);

void ImportOption(benchmark::State& state) {
    Folder folder;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import reads it.
    std::ofstream("in.ics", std::ios::binary) << fullCalendar();
    // The import's report of what it did goes nowhere while it is timed.
    const int saved = ::dup(STDERR_FILENO);
    // Redirecting the descriptor itself catches whatever is written to standard error, whether
    // through stdio or streams; the saved duplicate puts it back after the loop.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, an import would find the records of the iteration before it already in the
        // event file. The removal is kept off the clock.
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

// ---- Hostile files ---------------------------------------------------------

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

const std::string Head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
const std::string Tail = "END:VCALENDAR\r\n";
// A valid event placed behind the hostile part in several cases, so there is still something to
// import after it.
const std::string Good = "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:gut\r\nEND:VEVENT\r\n";
constexpr std::size_t TenMB = 10 << 20;

// A zone with a single yearly rule. Days 8 to 14 contain exactly one Sunday, so the rule means the
// second Sunday in March; it has neither UNTIL nor COUNT and runs on without end.
std::string zone(const std::string& tzid, const char* since) {
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:DAYLIGHT\r\nDTSTART:" + since +
           "\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=8,9,10,11,12,13,14;"
           "BYDAY=SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

struct Hostile {
    const char* name;
    // A function rather than the text itself, so that a large input is built only when its case
    // runs.
    std::string (*make)();
};
const Hostile HostileFiles[] = {
    {"a 10 MB line", [] { return Head + "BEGIN:VEVENT\r\nDESCRIPTION:" + std::string(TenMB, 'x') + "\r\nEND:VEVENT\r\n" + Good + Tail; }},
    {"100000 parameters",
     [] { return Head + "BEGIN:VEVENT\r\nDTSTART" + repeated(";X-A=1", 100000) + ":20270105T080000\r\nEND:VEVENT\r\n" + Good + Tail; }},
    {"1000 parameters of 1 kB on a line of the mapping",
     [] {
         return Head + "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY" +
                repeated(";X-A=\"" + std::string(1000, 'a') + "\"", 1000) + ":x\r\nEND:VEVENT\r\n" + Tail;
     }},
    {"components nested 150000 deep",
     [] { return Head + repeated("BEGIN:X-A\r\n", 150000) + repeated("END:X-A\r\n", 150000) + Good + Tail; }},
    {"400000 empty events", [] { return Head + repeated("BEGIN:VEVENT\r\nEND:VEVENT\r\n", 400000) + Tail; }},
    {"200000 alarms in one event",
     [] {
         return Head + "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\n" +
                repeated("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n", 200000) + "END:VEVENT\r\n" + Tail;
     }},
    {"500000 SUMMARY lines in one event",
     [] { return Head + "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\n" + repeated("SUMMARY:abc\r\n", 500000) + "END:VEVENT\r\n" + Tail; }},
    {"a 1 MB SUMMARY folded every 75 bytes",
     [] { return Head + "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:" + repeated(std::string(73, 'y') + "\r\n ", 14000) + "z\r\nEND:VEVENT\r\n" + Tail; }},
    {"1000 dates in a list on each of 600 lines",
     [] {
         std::string dates = "EXDATE:20270112T080000";
         // Starts at 1 because the string already holds one date, which gives MaxIcsValues dates
         // in the list.
         for (int i = 1; i < MaxIcsValues; ++i) dates += ",20270112T080000";
         return Head + "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\n" + repeated(dates + "\r\n", 600) + "END:VEVENT\r\n" + Tail;
     }},
    {"a zone at the file's share of rules, used from 1 to 9999",
     [] {
         std::string zones = "BEGIN:VTIMEZONE\r\nTZID:Mine\r\n";
         for (int i = 0; i < 39; ++i) {
             const std::string one = zone("x", "16010308T020000");
             // Cuts the DAYLIGHT block out of a complete zone, up to but not including
             // END:VTIMEZONE, so 39 rules end up inside the one zone "Mine". The id "x" is thrown
             // away with the rest.
             zones += one.substr(one.find("BEGIN:DAYLIGHT"), one.find("END:VTIMEZONE") - one.find("BEGIN:DAYLIGHT"));
         }
         zones += "END:VTIMEZONE\r\n";
         // The rules start in 1601, so year 9999 lies some 8400 yearly repetitions after the start
         // and year 1 lies before it.
         return Head + zones + "BEGIN:VEVENT\r\nDTSTART;TZID=Mine:99990105T080000\r\nEND:VEVENT\r\n" +
                "BEGIN:VEVENT\r\nDTSTART;TZID=Mine:00010105T080000\r\nEND:VEVENT\r\n" + Tail;
     }},
    {"20000 zones, each used",
     [] {
         std::string zones, events;
         for (int i = 0; i < 20000; ++i) {
             std::string tzid = "Z";
             // The ids run from Z0 to Z19999 and one event uses each, so no two events share a
             // zone.
             tzid += std::to_string(i);
             zones += zone(tzid, "16010308T020000");
             events += "BEGIN:VEVENT\r\nDTSTART;TZID=";
             events += tzid;
             events += ":20270105T080000\r\nSUMMARY:e\r\nEND:VEVENT\r\n";
         }
         return Head + zones + events + Tail;
     }},
};

void HostileImport(benchmark::State& state) {
    const Hostile& hostile = HostileFiles[state.range(0)];
    const std::string text = hostile.make();
    state.SetLabel(hostile.name);
    // Imported or refused, either result is accepted here; only the time is taken. The text was
    // built before the loop and is not part of it.
    for (auto _ : state) benchmark::DoNotOptimize(importCalendar(text, 0));
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}
// DenseRange includes both ends, hence the - 1. A case added to the table is picked up without a
// change here.
BENCHMARK(HostileImport)->DenseRange(0, std::size(HostileFiles) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A fixed local zone keeps time conversions from depending on the machine's setting. It has to
    // be in place before the benchmarks run, and tzset makes the C library take it over.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
