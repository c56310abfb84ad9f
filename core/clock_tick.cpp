/*
 * Works out a clock tick from its input alone, building the title from the period the timer will
 * have after the tick.
 */
#include "core/clock_tick.h"

#include "core/window_texts.h"

namespace quillo {

int clockPeriodFor(int clockInterval) {
    if (clockInterval < 1) return 1;
    if (clockInterval > 58) return 58;
    return clockInterval;
}

ClockTick decideClockTick(const ClockTickInput& in) {
    ClockTick tick;
    const bool windowShows = in.saverState == SaverNotRunning || in.saverState == SaverFlying;
    tick.raise = in.alwaysOnTop == 1 && windowShows;
    const int wanted = clockPeriodFor(in.clockInterval);
    // Compared after clamping: a setting of 0 with a running period of 1 asks for no restart.
    tick.restart = wanted != in.runningPeriod;
    tick.period = tick.restart ? wanted : in.runningPeriod;
    tick.timerMilliseconds = tick.period * 1000;
    tick.title = mainWindowTitle(in.now, in.language, tick.period);
    tick.setTitle = windowShows;
    return tick;
}

}  // namespace quillo
