// How the Lines saver's line moves: its two end points wander, each
// coordinate at a speed of its own, and bounce off the screen's edges.
#pragma once

#include <array>

namespace quillo {

struct LinesMotion {
    // In the order x1, y1, x2, y2.
    std::array<int, 4> at{};
    std::array<int, 4> speed{};     // 1..4, fixed for the run
    std::array<int, 4> velocity{};  // the speed or its negative
};

// One move: every velocity is added to its coordinate; then each coordinate
// below 0 becomes 0 and moves at +speed, and after that each one above
// `width` (x) or `height` (y) becomes that edge and moves at -speed. The
// edges 0, width and height themselves are places a coordinate can stand on.
void moveLines(LinesMotion& motion, int width, int height);

}  // namespace quillo
