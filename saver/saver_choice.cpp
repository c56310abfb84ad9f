#include "saver/saver_choice.h"

#include "core/random.h"
#include "saver/saver_state.h"

namespace quillo {

namespace {

bool enabled(const Settings& settings, int number) {
    return settings.saverEnabled[static_cast<std::size_t>(number - 1)] != 0 && findAnimation(number) != nullptr;
}

}  // namespace

int pickRandomSaver(Settings& settings) {
    int ticked = 0;
    for (int number = 1; number <= SaverCount; ++number)
        if (settings.saverEnabled[static_cast<std::size_t>(number - 1)] == 1 && findAnimation(number) != nullptr)
            ++ticked;
    if (ticked == 0) settings.saverEnabled[0] = 1;

    // Black is always there, so the draw ends; should it not be, Black's
    // number stands rather than a draw without end.
    bool any = false;
    for (int number = 1; number <= SaverCount; ++number) any = any || enabled(settings, number);
    int s = 1;
    if (any) {
        do s = randomValue() % SaverCount + 1;
        while (!enabled(settings, s));
    }
    SaverState.store(static_cast<std::uint16_t>(s), std::memory_order_relaxed);
    return s;
}

Settings clampedSaverSettings(const Settings& settings, const AnimationEntry& entry) {
    Settings copy = settings;
    clampSettings(copy, entry.settings);
    return copy;
}

}  // namespace quillo
