// The module "quillo-icalendar.so": the iCalendar exchange of
// core/icalendar.h with libical, as the table of core/calendar_exchange.h.
#include <new>

#include "core/calendar_exchange.h"
#include "core/icalendar.h"

namespace {

using namespace quillo;

bool exportThroughLibical(const RecordSource& next, std::time_t stamp, std::string& text) noexcept {
    try {
        text = exportCalendar(next, stamp);
        return true;
    } catch (...) {
        return false;
    }
}

bool importThroughLibical(const CalendarReader& read, int language, const RecordSink& take,
                          CalendarImport& result) noexcept {
    try {
        result = importCalendar(read, language, take);
        return true;
    } catch (...) {
        return false;
    }
}

constexpr CalendarExchangeTable Table{CalendarExchangeAbi, exportThroughLibical, importThroughLibical};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* quillo_calendar_exchange(std::uint32_t abi) {
    return abi == CalendarExchangeAbi ? &Table : nullptr;
}
