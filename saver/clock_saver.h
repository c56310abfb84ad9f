// The Clock saver's text and pace, and the saver itself with a clock of the
// caller's choosing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "saver/animation.h"

namespace quillo {

// The two lines a reading shows: "dd.mm.yyyy" and, below it, "-hh:mm:ss-".
struct ClockLines {
    std::string date;
    std::string time;
};
ClockLines clockLines(const ClockReading& reading);

// From `reading` to the moment its second has gone by.
std::chrono::microseconds untilNextSecond(const ClockReading& reading);

// The colour counter as the next redraw finds it; it lives for the program
// run.
int clockColourCounter();

// The Clock saver reading the time from `clock`.
std::unique_ptr<Animation> makeClockSaver(std::function<ClockReading()> clock);

}  // namespace quillo
