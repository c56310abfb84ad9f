/*
 * Runs decideClockTick on rows of settings, saver state and running period with one fixed reading,
 * and compares the whole ClockTick it returns.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/clock_tick.h"

namespace quillo {
namespace {

TEST(ClockTick, DecidesRaiseRestartAndTitleForSettingsAndSaverState) {
    // The 5 seconds tell the two titles apart: they appear with a period of 1 second and are left
    // out with 58.
    const ClockReading tuesday = clockReadingAt(12, 5, 1998, 14, 30, 5);
    struct Case {
        const char* shows;
        int alwaysOnTop, clockInterval, language, runningPeriod;
        std::uint16_t saverState;
        ClockTick tick;
    };
    const char* secondsDe = "Dienstag, 12.05.1998 - 14:30:05";
    const char* minutesEn = "Tuesday, 12.05.1998 - 14:30";
    // The expected tick lists raise, restart, the period in seconds and in milliseconds, the
    // title, and whether to show it. The title text is filled in even when it is not shown. An
    // interval of 0 counts as 1 and 600 as 58, and the restart is decided after that: 600 with 58
    // already running restarts nothing.
    const Case cases[] = {
        {"plain tick with seconds", 0, 1, 0, 1, 0, {false, false, 1, 1000, secondsDe, true}},
        {"always on top raises", 1, 1, 0, 1, 0, {true, false, 1, 1000, secondsDe, true}},
        {"changed interval restarts with the new period and its title", 0, 58, 1, 1, 0,
         {false, true, 58, 58000, minutesEn, true}},
        {"back to seconds", 0, 1, 0, 58, 0, {false, true, 1, 1000, secondsDe, true}},
        {"an interval of 0 runs every second", 0, 0, 0, 58, 0, {false, true, 1, 1000, secondsDe, true}},
        {"an interval over 58 runs every 58 s", 0, 600, 1, 58, 0, {false, false, 58, 58000, minutesEn, true}},
        {"the Flying saver moves the window: title and raise go on", 1, 1, 0, 1, 2,
         {true, false, 1, 1000, secondsDe, true}},
        {"a covering saver: no title, no raise above it", 1, 1, 0, 1, 5, {false, false, 1, 1000, secondsDe, false}},
        {"the unlock prompt: no title, no raise", 1, 1, 0, 1, 99, {false, false, 1, 1000, secondsDe, false}},
        {"a changed interval takes effect under a saver too", 1, 58, 1, 1, 14,
         {false, true, 58, 58000, minutesEn, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ClockTickInput in;
        in.alwaysOnTop = c.alwaysOnTop;
        in.clockInterval = c.clockInterval;
        in.language = c.language;
        in.runningPeriod = c.runningPeriod;
        in.saverState = c.saverState;
        in.now = tuesday;
        EXPECT_EQ(decideClockTick(in), c.tick);
    }
}

}  // namespace
}  // namespace quillo
