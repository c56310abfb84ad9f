/*
 * Fills a fixed array with equally long tones, each 40 Hz above the last.
 */
#include "core/tone.h"

namespace quillo {

std::array<Tone, BeepSweepToneCount> beepSweepTones() {
    std::array<Tone, BeepSweepToneCount> tones{};
    for (std::size_t i = 0; i < tones.size(); ++i) tones[i] = {700 + 40 * static_cast<int>(i), 5};
    return tones;
}

}  // namespace quillo
