// The colour counters of Splines and Clock: each lives for the program run
// and runs 10, 11, ..., 112, 10, ...; the value stands for a palette index on
// a deep-colour display and for a basic colour other than black otherwise.
#pragma once

#include <algorithm>
#include <cstddef>

#include "saver/palette.h"

namespace quillo {

inline constexpr int ColourCounterFirst = 10;
inline constexpr int ColourCounterLast = 112;

// The colour a counter value draws in. The last value, 112, is one past the
// palette's entries: it draws in 111 again, the colour of the step before.
constexpr int counterColour(int counter, bool deepColour) {
    if (deepColour) return std::clamp(counter, 0, SaverPaletteSize - 1);
    return BasicColours[static_cast<std::size_t>(1 + counter % 15)];
}

// The value after `counter`.
constexpr int nextCounter(int counter) { return counter + 1 > ColourCounterLast ? ColourCounterFirst : counter + 1; }

}  // namespace quillo
