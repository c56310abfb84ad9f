// The iCalendar exchange of core/icalendar.h as the program reaches it: the
// code that uses libical is the module "quillo-icalendar.so"
// (core/module_loader.h), opened the first time calendars are exchanged, so
// that a start of the program does not load libical.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_record.h"
#include "core/icalendar.h"
#include "core/message.h"

namespace quillo {

// The module's table. Its functions throw nothing: false where the work
// failed (for want of memory).
struct CalendarExchangeTable {
    std::uint32_t abi;
    bool (*exportCalendar)(const RecordSource& next, std::time_t stamp, std::string& text) noexcept;
    bool (*importCalendar)(const CalendarReader& read, int language, const RecordSink& take,
                           CalendarImport& result) noexcept;
};

// Raised whenever the table, or what it passes, changes.
inline constexpr std::uint32_t CalendarExchangeAbi = 2;
inline constexpr const char* CalendarExchangeModule = "quillo-icalendar.so";
inline constexpr const char* CalendarExchangeEntry = "quillo_calendar_exchange";

// The streaming forms of the two operations of core/icalendar.h, through the
// module; they
// throw std::bad_alloc where those would.
class CalendarExchange {
public:
    explicit CalendarExchange(const CalendarExchangeTable& table) : table_(table) {}
    std::string exportCalendar(const RecordSource& next, std::time_t stamp) const;
    CalendarImport importCalendar(const CalendarReader& read, int language, const RecordSink& take) const;

private:
    const CalendarExchangeTable& table_;
};

// The exchange, its module opened on the first call; nullptr, after the
// error message naming the module and why it failed, where it cannot be had.
const CalendarExchange* calendarExchange();

inline constexpr Text IcsNoModule{"Kann %s nicht laden! (%s)", "Can't load %s ! (%s)"};

}  // namespace quillo
