// The Lines saver's state and its step decisions: two end points that
// wander, each coordinate at a speed of its own, and bounce off the screen's
// edges, and the colour counter that gives each line its colour.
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

// What a run keeps.
struct LinesState {
    LinesMotion motion;
    int colour = 0;  // the palette entry of the next line, 0..111
};

// The speed of a coordinate for a value from the generator: 1..4.
constexpr int linesSpeed(int drawn) { return drawn % 4 + 1; }

// A run's start on a screen of `width` x `height`: four values from the
// generator give the speeds of x1, y1, x2 and y2 in this order, and each
// velocity starts at its speed; the end points stand at a third and at two
// thirds of the screen (whole pels, cut down); the colour counter is 0.
LinesState startLines(int width, int height);

// The counter after `colour`: 0, 1, ..., 111, and 0 again.
int nextLinesColour(int colour);

// A line of a step, in a colour of the canvas's model.
struct LinesLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = 0;

    bool operator==(const LinesLine&) const = default;
};

// One step: the line between the end points where they stand, in the
// counter's palette entry on a deep-colour display and otherwise in
// BasicColours[randomValue() % 16] (a value from the generator for every
// line, black among them); then the end points move and the counter goes on.
LinesLine stepLines(LinesState& state, int width, int height, bool deepColour);

}  // namespace quillo
