// What the animations' tests share: the generator's first values for a
// seed, an animation made from its registry entry, the context a host gives
// it for a canvas, and the pels a canvas shows lit.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"

namespace quillo {

// The first `count` values the generator gives after seedRandom(seed), drawn
// here (a case seeds again before the animation draws them).
inline std::vector<int> drawn(unsigned seed, std::size_t count) {
    seedRandom(seed);
    std::vector<int> values(count);
    for (int& v : values) v = randomValue();
    return values;
}

inline std::unique_ptr<Animation> make(int number) {
    const AnimationEntry* entry = findAnimation(number);
    EXPECT_NE(entry, nullptr) << number;
    return entry != nullptr ? entry->make() : nullptr;
}

inline SaverContext contextFor(const Canvas& canvas) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    return context;
}

// The pels that are not black, as (x, y), row by row from the bottom.
inline std::vector<std::pair<int, int>> litPels(const Canvas& canvas) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.rgbAt(x, y) != 0) lit.emplace_back(x, y);
    return lit;
}

}  // namespace quillo
