// What one tick of the main window's clock timer does, decided without a
// window: whether the window is raised, whether the timer is started again and
// with which period, and the title with whether it is put up.
#pragma once

#include <cstdint>
#include <string>

#include "core/clock.h"

namespace quillo {

// The clock timer's period for a clockInterval setting: the value as it is
// for 1 to 58 seconds; anything else would spin (0) or skip minutes (over 60),
// so it is kept within 1 to 58. The setting itself is never changed.
int clockPeriodFor(int clockInterval);

// The saver states a tick tells apart: none running, and the Flying saver,
// which moves the main window itself across the screen.
inline constexpr std::uint16_t SaverNotRunning = 0;
inline constexpr std::uint16_t SaverFlying = 2;

struct ClockTickInput {
    int alwaysOnTop = 0;          // Settings field
    int clockInterval = 1;        // Settings field
    int language = 0;             // Settings field
    int runningPeriod = 1;        // seconds the timer runs with now
    std::uint16_t saverState = SaverNotRunning;  // the saver's SaverState
    ClockReading now;
};

struct ClockTick {
    bool raise = false;          // to the top of the z-order
    bool restart = false;        // start the timer again with `period`
    int period = 1;              // seconds the timer runs with after the tick
    int timerMilliseconds = 1000;
    std::string title;
    bool setTitle = false;

    bool operator==(const ClockTick&) const = default;
};

// One tick. While a saver covers the screen (any state but none and Flying)
// the title is left alone and the window is not raised above the cover.
ClockTick decideClockTick(const ClockTickInput& in);

}  // namespace quillo
