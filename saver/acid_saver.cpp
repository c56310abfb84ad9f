// Acid: discs eat into the desktop one after another at random places, each
// grown ring by ring into a black hole of radius R - 1 with a rim in a colour
// that is never black; they are never erased and pile up. The rim is a
// standard colour in either colour model.
#include "core/random.h"
#include "saver/animation.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class AcidSaver final : public Animation {
public:
    void start(Canvas&, SaverContext&) override {}

    // One disc: the stop flag is looked at between discs only.
    std::chrono::microseconds step(Canvas& canvas) override {
        const int x = randomValue() % canvas.width();
        const int y = randomValue() % canvas.height();
        const int largest = randomValue() % 70 + 10;
        const int colour = rgbColour(standardColourRgb(BasicColours[static_cast<std::size_t>(1 + randomValue() % 15)]));
        for (int r = 1; r < largest; ++r) {
            canvas.fillEllipse(x, y, r, r, ClrBlack);
            canvas.ellipse(x, y, r, r, colour);
        }
        return AcidStep;
    }
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 11,
    .label = "Acid",
    .surface = SaverSurface::Desktop,
    .settings = {},
    .make = [] { return std::make_unique<AcidSaver>(); },
});

}  // namespace

}  // namespace quillo
