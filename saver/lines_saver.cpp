// Lines: a straight line whose two end points wander and bounce off the
// screen's edges, drawn again at every step, so the lines pile up on the
// black screen; through the palette's colours one after the other, or a
// random standard colour each (black too) on a display without deep colour.
#include "saver/lines_saver.h"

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

namespace {

class LinesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        canvas.fillAll(ClrBlack);
        for (std::size_t i = 0; i < 4; ++i) {
            motion_.speed[i] = randomValue() % 4 + 1;
            motion_.velocity[i] = motion_.speed[i];
        }
        const int w = canvas.width(), h = canvas.height();
        motion_.at = {w / 3, h / 3, 2 * w / 3, 2 * h / 3};
        colour_ = 0;
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const int colour =
            canvas.deepColour() ? colour_ : BasicColours[static_cast<std::size_t>(randomValue() % 16)];
        canvas.line(motion_.at[0], motion_.at[1], motion_.at[2], motion_.at[3], colour);
        moveLines(motion_, canvas.width(), canvas.height());
        colour_ = colour_ >= SaverPaletteSize - 1 ? 0 : colour_ + 1;
        return LinesStep;
    }

private:
    LinesMotion motion_;
    int colour_ = 0;  // restarts with every run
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
