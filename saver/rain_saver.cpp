// Rain: random pels of the desktop picture drip their colour diagonally down
// to the left, one to four pels, so the desktop slowly runs down in streaks.
#include "core/random.h"
#include "saver/animation.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class RainSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        width_ = canvas.width();
        height_ = canvas.height();
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        if (width_ <= 0 || height_ <= 0) return RainStep;
        for (int drop = 0; drop < RainDropsPerStep; ++drop) {
            const int x = randomValue() % width_;
            const int y = randomValue() % height_;
            const int colour = rgbColour(canvas.rgbAt(x, y));
            const int n = randomValue() % 4 + 1;
            // The pels (x - 1, y - 1) .. (x - n, y - n), not the pel read;
            // those beyond the left or bottom edge are dropped.
            canvas.line(x - 1, y - 1, x - n, y - n, colour);
        }
        return RainStep;
    }

private:
    int width_ = 0;
    int height_ = 0;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 8,
    .label = "Rain",
    .surface = SaverSurface::Desktop,
    .settings = {},
    .make = [] { return std::make_unique<RainSaver>(); },
});

}  // namespace

}  // namespace quillo
