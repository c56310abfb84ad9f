// Writes the event file of the first COUNT sample events, for the benchmarks
// that run the real program:
//
//   write_events FILE COUNT [first-year=YYYY] [shown=DD.MM.YYYY]
//
// first-year moves the one-time events to that year and the ones after it, so
// that a program started today finds no outdated events; shown stamps every
// event as alerted on that date, so that none falls due that day but at its
// time of day (or an hour before).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sample_events.h"
#include "core/event_record.h"

int main(int argc, char** argv) {
    using namespace quillo;
    const int count = argc >= 3 ? std::atoi(argv[2]) : 0;
    int firstYear = 0, shownDay = 0, shownMonth = 0, shownYear = 0;
    bool usage = count < 1 || count > MaxRecords;
    for (int i = 3; i < argc && !usage; ++i) {
        const std::string option = argv[i];
        if (option.rfind("first-year=", 0) == 0) {
            firstYear = std::atoi(option.c_str() + 11);
            usage = firstYear < 1980 || firstYear > 9000;
        } else if (option.rfind("shown=", 0) == 0) {
            usage = std::sscanf(option.c_str() + 6, "%d.%d.%d", &shownDay, &shownMonth, &shownYear) != 3;
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: write_events FILE COUNT [first-year=YYYY] [shown=DD.MM.YYYY] (COUNT 1..%d)\n",
                     static_cast<int>(MaxRecords));
        return 2;
    }

    const std::vector<EventRecord>& events = sampleEvents(count);
    int earliest = 9999;
    for (const EventRecord& r : events)
        if (r.year != 0 && r.year < earliest) earliest = r.year;
    std::vector<std::uint8_t> bytes(events.size() * RecordSize);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EventRecord r = events[i];
        if (firstYear != 0 && r.year != 0) r.year = static_cast<std::uint16_t>(r.year - earliest + firstYear);
        if (shownYear != 0) {
            r.lastDay = static_cast<std::uint16_t>(shownDay);
            r.lastMonth = static_cast<std::uint16_t>(shownMonth);
            r.lastYear = static_cast<std::uint16_t>(shownYear);
        }
        encodeRecord(r, bytes.data() + i * RecordSize);
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
