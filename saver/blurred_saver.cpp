// Blurred: the desktop picture smears as random pels spread their colour
// over the 3 x 3 block of which they are the lower-left pel.
#include "core/random.h"
#include "saver/animation.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class BlurredSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        width_ = canvas.width();
        height_ = canvas.height();
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        if (width_ <= 0 || height_ <= 0) return BlurredStep;
        for (int spot = 0; spot < BlurredSpotsPerStep; ++spot) {
            const int x = randomValue() % width_;
            const int y = randomValue() % height_;
            // Pels beyond the right or top edge are dropped.
            canvas.fill({x, y, 3, 3}, rgbColour(canvas.rgbAt(x, y)));
        }
        return BlurredStep;
    }

private:
    int width_ = 0;
    int height_ = 0;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 13,
    .label = "Blurred",
    .surface = SaverSurface::Desktop,
    .settings = {},
    .make = [] { return std::make_unique<BlurredSaver>(); },
});

}  // namespace

}  // namespace quillo
