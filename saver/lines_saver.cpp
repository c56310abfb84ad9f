// Lines: a straight line whose two end points wander and bounce off the
// screen's edges, drawn again at every step, so the lines pile up on the
// black screen; through the palette's colours one after the other, or a
// random standard colour each (black too) on a display without deep colour.
#include "saver/lines_saver.h"

#include <array>
#include <cstddef>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

void moveLines(LinesMotion& motion, int width, int height) {
    for (std::size_t i = 0; i < 4; ++i) motion.at[i] += motion.velocity[i];
    for (std::size_t i = 0; i < 4; ++i) {
        if (motion.at[i] < 0) {
            motion.at[i] = 0;
            motion.velocity[i] = motion.speed[i];
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const int limit = i % 2 == 0 ? width : height;
        if (motion.at[i] > limit) {
            motion.at[i] = limit;
            motion.velocity[i] = -motion.speed[i];
        }
    }
}

LinesState startLines(int width, int height) {
    LinesState state;
    for (std::size_t i = 0; i < 4; ++i) {
        state.motion.speed[i] = linesSpeed(randomValue());
        state.motion.velocity[i] = state.motion.speed[i];
    }
    state.motion.at = {width / 3, height / 3, 2 * width / 3, 2 * height / 3};
    state.colour = 0;
    return state;
}

int nextLinesColour(int colour) { return colour >= SaverPaletteSize - 1 ? 0 : colour + 1; }

LinesLine stepLines(LinesState& state, int width, int height, bool deepColour) {
    const std::array<int, 4>& at = state.motion.at;
    const int colour = deepColour ? state.colour : BasicColours[static_cast<std::size_t>(randomValue() % 16)];
    const LinesLine line{at[0], at[1], at[2], at[3], colour};
    moveLines(state.motion, width, height);
    state.colour = nextLinesColour(state.colour);
    return line;
}

namespace {

class LinesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        canvas.fillAll(ClrBlack);
        state_ = startLines(canvas.width(), canvas.height());
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const LinesLine line = stepLines(state_, canvas.width(), canvas.height(), canvas.deepColour());
        canvas.line(line.x1, line.y1, line.x2, line.y2, line.colour);
        return LinesStep;
    }

private:
    LinesState state_;  // anew with every run
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 3,
    .label = "Lines",
    .surface = SaverSurface::Window,
    .settings = {},
    .make = [] { return std::make_unique<LinesSaver>(); },
});

}  // namespace

}  // namespace quillo
