// What the iCalendar export and import share: the program's own property,
// the anchor year of recurring events, text formatting and libical's
// component and string ownership.
#pragma once

#include <libical/ical.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/icalendar.h"
#include "core/message.h"

namespace quillo::ical {

inline constexpr int AnchorYear = 1996;  // first year the editor offers; a leap year
inline constexpr int Hour = 3600;
inline constexpr int Day = 86400;
inline constexpr const char* KindProperty = "X-QUILLO-KIND";
inline constexpr const char* ProgramStartKind = "PROGRAM-START";

inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// The texts are format strings of their own, chosen by language.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args>
std::string say(const Text& text, int language, Args... args) {
    if constexpr (sizeof...(Args) == 0)
        return pick(text, language);
    else {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, pick(text, language), args...);
        return buffer;
    }
}
#pragma GCC diagnostic pop

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

inline std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// At most `size` bytes of `text` for a message, cut between characters,
// with "..." where it was cut.
std::string shortText(std::string_view text, std::size_t size = 60);

// ---- Reading the text --------------------------------------------------

// One content line of an iCalendar text, unfolded.
struct ContentLine {
    int number = 0;        // of the physical line it begins on, from 1
    std::string text;      // without its line end; at most MaxIcsLine bytes
    bool tooLong = false;  // it went on beyond MaxIcsLine bytes; the rest is dropped
};

// The content lines of a text read through a CalendarReader in pieces, in
// time linear in its length: a physical line ends at LF (a CR before it is
// dropped), a line that begins with a blank or a tab continues the one
// before, a byte order mark at the start is dropped, and lines of nothing
// but blanks and tabs are passed over.
class LineReader {
public:
    explicit LineReader(const CalendarReader& read);
    // The next content line; false at the end of the text, or when it could
    // not be read (failed()).
    bool next(ContentLine& line);
    bool failed() const { return failed_; }

private:
    bool fill();
    bool atEnd();
    void append(ContentLine& line, const char* from, std::size_t n);

    const CalendarReader& read_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;  // of the end of the buffer in the text
    int physical_ = 0;          // physical lines begun
    bool ended_ = false;
    bool failed_ = false;
};

// The parts of a content line as RFC 5545 writes them:
// name *(";" param-name "=" param-value *("," param-value)) ":" value.
struct LineParts {
    enum class Fault { None, NoName, NoValue, TooManyParameters };
    Fault fault = Fault::None;
    std::string_view name;
    std::string_view value;
    int parameters = 0;
    bool badParameter = false;  // one without "=" or with a quote left open
    // The first of each parameter the mapping reads, as written ("TZID=..."),
    // or empty.
    std::string_view valueType, tzid, related;
};
LineParts splitLine(std::string_view line);

// Whether `text` equals `upper` (upper case) but for the case of letters.
bool equalsNoCase(std::string_view text, std::string_view upper);

}  // namespace quillo::ical
