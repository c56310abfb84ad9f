/*
 * Tests the reasons against starting a saver in order; the first that holds decides.
 */
#include "saver/idle_start.h"

namespace quillo {

IdleStart decideIdleStart(const Settings& settings, int pointerX, int pointerY, std::uint16_t saverState,
                          bool fullScreenInFront) {
    // Only the exact pel counts: a pointer one pel beside it does not block.
    if (settings.blockCornerOn == 1 && pointerX == settings.blockCornerX && pointerY == settings.blockCornerY)
        return IdleStart::Nothing;
    if (saverState > 0) return IdleStart::Nothing;
    if (fullScreenInFront) return IdleStart::RestartTimer;
    return IdleStart::Start;
}

}  // namespace quillo
