// Tones as the program plays them, and the rising beep of the due check.
#pragma once

#include <array>
#include <cstddef>

namespace quillo {

struct Tone {
    int frequencyHz;
    int milliseconds;
};

// 700, 740 .. 2180 Hz, 5 ms each: 38 tones.
inline constexpr std::size_t BeepSweepToneCount = 38;
std::array<Tone, BeepSweepToneCount> beepSweepTones();

}  // namespace quillo
