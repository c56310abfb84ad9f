#include "core/calendar_exchange.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "core/module_loader.h"

namespace quillo {

std::string CalendarExchange::exportCalendar(const RecordSource& next, std::time_t stamp) const {
    std::string text;
    if (!table_.exportCalendar(next, stamp, text)) throw std::bad_alloc();
    return text;
}

CalendarImport CalendarExchange::importCalendar(const CalendarReader& read, int language,
                                                const RecordSink& take) const {
    CalendarImport result;
    if (!table_.importCalendar(read, language, take, result)) throw std::bad_alloc();
    return result;
}

const CalendarExchange* calendarExchange() {
    static std::mutex mutex;
    static const CalendarExchange* loaded = nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    if (loaded != nullptr) return loaded;
    std::string why;
    const auto* table = static_cast<const CalendarExchangeTable*>(loadModuleTable(
        moduleCandidates(CalendarExchangeModule), CalendarExchangeEntry, CalendarExchangeAbi, why));
    if (table == nullptr) {
        char text[2048];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(text, sizeof text, pick(IcsNoModule), CalendarExchangeModule, why.c_str());
#pragma GCC diagnostic pop
        showMessage(nullptr, pick(ErrorTitle), text);
        return nullptr;
    }
    static const CalendarExchange exchange(*table);
    loaded = &exchange;
    return loaded;
}

}  // namespace quillo
