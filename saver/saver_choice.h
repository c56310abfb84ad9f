// Which animation a saver run shows, and the settings it gets.
#pragma once

#include "core/settings.h"
#include "saver/animation.h"

namespace quillo {

// Picks an enabled animation at random, sets SaverState to its number and
// returns it. With none enabled, Black (element 0 of saverEnabled) becomes
// enabled in `settings`, and is written with the next settings write.
// Only animations this program has count: an enabled flag of one it does
// not have is passed over, so a run never shows a bare window.
int pickRandomSaver(Settings& settings);

// The copy of the settings an animation gets: the fields it reads clamped
// into their setup ranges, so no value of an edited settings file reaches it.
Settings clampedSaverSettings(const Settings& settings, const AnimationEntry& entry);

}  // namespace quillo
