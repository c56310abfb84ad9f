/*
 * Reads the local time through a replaceable function kept in one variable: setClock stores it,
 * and readClock calls it or, when it is empty, falls back to systemClock.
 */
#include "core/clock.h"

#include <sys/time.h>

#include <ctime>

namespace quillo {

namespace {
std::function<ClockReading()> Clock;
}

ClockReading systemClock() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t seconds = tv.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    ClockReading r;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    // tm_sec can be 60 in a leap second; 59 keeps the field's range.
    r.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    r.hundredths = static_cast<int>(tv.tv_usec / 10000);
    r.day = local.tm_mday;
    r.month = local.tm_mon + 1;
    r.year = local.tm_year + 1900;
    r.weekday = local.tm_wday;
    return r;
}

ClockReading readClock() { return Clock ? Clock() : systemClock(); }

void setClock(std::function<ClockReading()> clock) { Clock = std::move(clock); }

}  // namespace quillo
