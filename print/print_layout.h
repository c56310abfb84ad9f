// The printed listing decided without a printer: for a run of days from
// today, the pages of text the print job draws, each text at its baseline
// point in tenths of a millimetre from the lower-left corner of the page.
#pragma once

#include <string>
#include <vector>

#include "core/event_record.h"

namespace quillo {

// Page size in 0.1 mm.
inline constexpr int PrintPageWidth = 2410;
inline constexpr int PrintPageHeight = 2970;

// One text drawn at the baseline point (x, y), in UTF-8.
struct PrintText {
    int x = 0;
    int y = 0;
    std::string text;

    bool operator==(const PrintText&) const = default;
};

using PrintPage = std::vector<PrintText>;

struct PrintLayout {
    std::string documentName;
    // In drawing order; none when there is nothing to print (an empty table):
    // then no document is started at all.
    std::vector<PrintPage> pages;
};

inline constexpr const char* PrintDocumentName = "Quillo! - Druck";

// Days printed for range 1 (today), 2 (a week) and 3 (a month); range 0, no
// choice, prints the heading alone.
int printDays(int range);

// The heading line for today's date, with the range's suffix.
std::string printHeading(int day, int month, int year, int range, int language);

// The listing of `table` (the event file as loaded, sorted by date) for
// `range` days from today (day, month, year), detailed (1) or short (0).
PrintLayout layoutPrint(int day, int month, int year, int range, int detailed, int language,
                        const std::vector<EventRecord>& table);

}  // namespace quillo
