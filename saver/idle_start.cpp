/*
 * Picks the outcome of an idle timeout and computes idle periods and remaining waits in
 * milliseconds.
 */
#include "saver/idle_start.h"

#include <algorithm>

namespace quillo {

IdleStart decideIdleStart(const Settings& settings, int pointerX, int pointerY, std::uint16_t saverState,
                          bool fullScreenInFront) {
    if (settings.blockCornerOn == 1 && pointerX == settings.blockCornerX && pointerY == settings.blockCornerY)
        return IdleStart::Nothing;
    if (saverState > 0) return IdleStart::Nothing;
    // Checked last: a blocked corner or nonzero state wins over a full-screen window.
    if (fullScreenInFront) return IdleStart::RestartTimer;
    return IdleStart::Start;
}

// Widened first, since 65535 minutes make 3932100000 ms, beyond a 32-bit int.
std::int64_t idlePeriodMs(std::uint16_t minutes) { return std::int64_t{minutes} * 60 * 1000; }

int idleWaitMs(std::int64_t nowMs, std::int64_t endMs) {
    if (endMs <= nowMs) return 0;
    // Capped in 64 bits, before the narrowing to int.
    return static_cast<int>(std::min(endMs - nowMs, MaxIdleWaitMs));
}

}  // namespace quillo
