/*
 * Builds the day overview's heading and lines, and reads a record's index back from a line. The
 * "(index) " prefix that dayOverviewLine writes is what indexOfDayLine parses, so the two must
 * change together.
 */
#include "core/day_lines.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/event_lines.h"

namespace quillo {

std::string dayOverviewHeading(int day, int month, int year, int language) {
    const int weekday = dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
    char heading[80];
    std::snprintf(heading, sizeof heading, language == 1 ? "Dates on %s, %02d.%02d.%04d:" : "Termine am %s, %02d.%02d.%04d:",
                  weekdayName(weekday, language), day, month, year);
    return heading;
}

std::string dayOverviewLine(const EventRecord& r, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "(%4d) ", index);
    return number + eventDateTime(r) + cp850ToUtf8(recordText(r));
}

std::vector<std::string> dayOverviewLines(const std::vector<EventRecord>& table, int day, int month, int year) {
    std::vector<std::string> lines;
    const int weekday = dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
    for (std::size_t i = 0; i < table.size(); ++i)
        if (eventFallsOn(table[i], static_cast<unsigned>(day), static_cast<unsigned>(month),
                         static_cast<unsigned>(year), weekday))
            lines.push_back(dayOverviewLine(table[i], static_cast<int>(i)));
    return lines;
}

int indexOfDayLine(const char* line) {
    const char* open = std::strchr(line, '(');
    if (open == nullptr) return -1;
    char* end = nullptr;
    // strtol skips the padding blanks and stops at the bracket, so "(   5) " gives 5.
    const long index = std::strtol(open + 1, &end, 10);
    // `end` stays at the start when no digits follow; the upper bound matters where long is wider
    // than int.
    if (end == open + 1 || index < 0 || index > 0x7fffffff) return -1;
    return static_cast<int>(index);
}

}  // namespace quillo
