// What the expiry of the idle timer does, decided without a window.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace quillo {

enum class IdleStart {
    Nothing,       // the pointer rests on the block corner, or a saver is up
    RestartTimer,  // a full-screen program is in front: a whole period more
    Start,         // pick a saver and run it
};

// The pointer in the program's coordinates (pels from the lower left).
IdleStart decideIdleStart(const Settings& settings, int pointerX, int pointerY, std::uint16_t saverState,
                          bool fullScreenInFront);

// The idle period ends at a point of the monotonic clock. The timer that
// waits for it may wake a little early, and holds at most some 24 days, so
// each wake-up before the end waits again for what is left: the saver never
// comes before saverIdleMinutes have passed, whatever their number.
inline constexpr std::int64_t MaxIdleWaitMs = 24LL * 24 * 3600 * 1000;
std::int64_t idlePeriodMs(std::uint16_t minutes);
// How long the timer waits from `nowMs` for the end at `endMs`; 0 when the
// period is over.
int idleWaitMs(std::int64_t nowMs, std::int64_t endMs);

}  // namespace quillo
