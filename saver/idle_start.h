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

}  // namespace quillo
