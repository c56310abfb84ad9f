// The catch-up after a day of skipped minutes over a full event file: the
// per-record search the due check uses, side by side with the walk that tries
// every minute against every record. Before the search is timed, both must
// raise the same alerts in the same order on a table of every kind of
// record; a difference stops the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/calendar.h"
#include "core/catch_up.h"
#include "core/event_record.h"

namespace {

using namespace quillo;

// The day up to 01.03.2024 00:30: over the leap day, a month end and midnight.
const ClockReading GapEnd = clockReadingAt(1, 3, 2024, 0, 30);
const MinuteSpan DayGap{wallMinuteOf(GapEnd) - CatchUpLimit + 1, wallMinuteOf(GapEnd)};

// Every kind of record in turn: dated, yearly, monthly and weekly; timed and
// whole day; with and without each notice, program start and sound; not yet
// shown, shown the day before, shown on a day of the gap; now and then
// deleted. Dates and times are spread over the days around the gap, so many
// of them fall due in it.
const std::vector<EventRecord>& everyKind() {
    static const std::vector<EventRecord> table = [] {
        std::vector<EventRecord> t;
        for (int i = 0; i < MaxRecords; ++i) {
            const ClockReading near = readingAt(DayGap.first - 1440 + (static_cast<WallMinute>(i) * 97) % (3 * 1440));
            EventRecord r;
            switch (i % 4) {
            case 0: r.day = near.day, r.month = near.month, r.year = near.year; break;
            case 1: r.day = near.day, r.month = near.month, r.everyYear = 1; break;
            case 2: r.day = near.day, r.everyMonth = 1; break;
            default: weekdayFlag(r, near.weekday) = 1, weekdayFlag(r, (near.weekday + 3) % 7) = 1;
            }
            r.hour = static_cast<std::uint8_t>(near.hour);
            r.minute = static_cast<std::uint8_t>(near.minute);
            r.wholeDay = (i / 4) % 2;
            r.warnHourBefore = (i / 8) % 2;
            r.warnDayBefore = (i / 16) % 2;
            r.startProgram = (i / 32) % 2;
            r.sound = (i / 64) % 2;
            if ((i / 128) % 3 != 0) {
                const ClockReading shown = readingAt(DayGap.first - ((i / 128) % 3 == 1 ? 1440 : 0));
                r.lastDay = static_cast<std::uint16_t>(shown.day);
                r.lastMonth = static_cast<std::uint16_t>(shown.month);
                r.lastYear = static_cast<std::uint16_t>(shown.year);
            }
            r.deleted = i % 101 == 0 ? 1 : 0;
            setRecordText(r, "catch-up");
            t.push_back(r);
        }
        return t;
    }();
    return table;
}

void checkSearchAgreesWithWalk() {
    static bool checked = false;
    if (checked) return;
    const auto walked = walkMissedMinutes(everyKind(), DayGap);
    const auto found = findMissedEvents(everyKind(), DayGap);
    if (found != walked) {
        std::fprintf(stderr, "the search raises %zu alerts, the walk %zu, or in another order\n", found.size(),
                     walked.size());
        std::exit(1);
    }
    std::printf("Search and walk raise the same %zu alerts in the same order (%d records, a day's gap).\n",
                found.size(), MaxRecords);
    checked = true;
}

void BM_CatchUpSearch(benchmark::State& state) {
    checkSearchAgreesWithWalk();
    for (auto _ : state) benchmark::DoNotOptimize(findMissedEvents(everyKind(), DayGap));
}
BENCHMARK(BM_CatchUpSearch)->Unit(benchmark::kMillisecond);

void BM_CatchUpWalk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(walkMissedMinutes(everyKind(), DayGap));
}
BENCHMARK(BM_CatchUpWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
