// What the iCalendar export and import share: the program's own property,
// the anchor year of recurring events, text formatting and libical's
// component and string ownership.
#pragma once

#include <libical/ical.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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

}  // namespace quillo::ical
