/*
 * Works out the whole listing as plain data, so no device is needed to know what goes where.
 * layoutPrint draws the heading, then walks day by day through the range and tests the whole table
 * for each day. Pen keeps the height of the next line and opens pages as they are needed; y falls
 * from the top of the page towards 0.
 */
#include "print/print_layout.h"

#include <cstdio>

#include "core/calendar.h"
#include "core/calendar_grid.h"
#include "core/codepage.h"
#include "core/message.h"

namespace quillo {

namespace {

constexpr int LeftMargin = 35;        // heading, day lines, short event lines
constexpr int BoldOffset = 2;         // second stroke to the right (and of the heading downwards)
constexpr int DetailIndent = 125;     // detailed event lines
constexpr int TopBaseline = PrintPageHeight;
constexpr int HeadingGap = 80;
constexpr int LinePitch = 50;
constexpr int LowestBaseline = 50;

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // Anything beyond 255 bytes is cut off. Event texts are joined on after the call, so their
    // length does not matter here.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Where the next line goes, and the pages written so far.
class Pen {
public:
    // The first page is made at once, so pages_.back() is valid from the start.
    explicit Pen(std::vector<PrintPage>& pages) : pages_(pages) { pages_.emplace_back(); }

    void draw(int x, const std::string& text) {
        // A full page is left only when there is a line for the next one,
        // so a listing that fills its last page exactly ends there.
        if (breakPending_) {
            pages_.emplace_back();
            y_ = TopBaseline;
            breakPending_ = false;
        }
        pages_.back().push_back({x, y_, text});
    }
    // Ignores a pending page break and leaves y_ alone, so it suits extra strokes on a line that
    // draw() has already placed.
    void drawAt(int x, int y, const std::string& text) { pages_.back().push_back({x, y, text}); }
    void moveTo(int y) { y_ = y; }
    int y() const { return y_; }
    void down() { y_ -= LinePitch; }
    void downWithPageCheck() {
        down();
        // The first page has lines at 2888, 2838 and so on down to 88; the next height, 38, is
        // below 50 and asks for a new page.
        if (y_ < LowestBaseline) breakPending_ = true;
    }

private:
    std::vector<PrintPage>& pages_;
    int y_ = TopBaseline;
    bool breakPending_ = false;
};

}  // namespace

int printDays(int range) {
    switch (range) {
    case 1: return 1;
    case 2: return 7;
    // 31 days whatever the month: from 10 February of a common year the run ends on 12 March.
    case 3: return 31;
    default: return 0;
    }
}

std::string printHeading(int day, int month, int year, int range, int language) {
    std::string line = format(language == 1 ? "Quillo! - Dates from %02d.%02d.%04d" : "Quillo! - Termine vom %02d.%02d.%04d",
                              day, month, year);
    constexpr Text Suffixes[4] = {{"", ""}, {":", ""}, {" für eine Woche:", " for one week:"},
                                  {" für einen Monat:", " for one month:"}};
    if (range >= 1 && range <= 3) line += pick(Suffixes[range], language);
    return line;
}

PrintLayout layoutPrint(int day, int month, int year, int range, int detailed, int language,
                        const std::vector<EventRecord>& table) {
    PrintLayout layout;
    layout.documentName = PrintDocumentName;
    if (table.empty()) return layout;

    Pen pen(layout.pages);
    const std::string heading = printHeading(day, month, year, range, language);
    // Four strokes at the corners of a square two units wide make the heading bold: x 35 and 37, y
    // 2970 and 2968.
    pen.drawAt(LeftMargin, TopBaseline, heading);
    pen.drawAt(LeftMargin + BoldOffset, TopBaseline, heading);
    pen.drawAt(LeftMargin + BoldOffset, TopBaseline - BoldOffset, heading);
    pen.drawAt(LeftMargin, TopBaseline - BoldOffset, heading);
    pen.moveTo(TopBaseline - BoldOffset - HeadingGap);

    const int days = printDays(range);
    for (int n = 0; n < days; ++n) {
        const int w = dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
        const char* weekday = weekdayName(w, language);
        // Reset for each day and set at its first event, so a day without events gets no line.
        bool dayLineDrawn = false;
        for (const EventRecord& r : table) {
            if (!eventFallsOn(r, static_cast<unsigned>(day), static_cast<unsigned>(month), static_cast<unsigned>(year), w))
                continue;
            const std::string text = cp850ToUtf8(recordText(r));
            if (detailed == 1) {
                if (!dayLineDrawn) {
                    const std::string dayLine = format("%02d.%02d.%04d, %s:", day, month, year, weekday);
                    pen.draw(LeftMargin, dayLine);
                    // pen.y() is read after draw(), which may have moved to the top of a new page.
                    pen.drawAt(LeftMargin + BoldOffset, pen.y(), dayLine);
                    pen.down();  // no page check after a day line
                    dayLineDrawn = true;
                }
                pen.draw(DetailIndent, r.wholeDay == 1 ? "--:-- " + text
                                                       : format("%02d:%02d ", r.hour, r.minute) + text);
            } else {
                const std::string date = format("%02d.%02d.%04d %.2s ", day, month, year, weekday);
                pen.draw(LeftMargin, date + (r.wholeDay == 1 ? "--:-- " : format("%02d:%02d ", r.hour, r.minute)) + text);
            }
            pen.downWithPageCheck();
        }
        // After 31 December the day is 32, past the month's length, and the month becomes 13, so
        // the next day is 1 January of the following year.
        if (++day > monthLength(month, year)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    return layout;
}

}  // namespace quillo
