// Blink: the whole screen flashing through the palette's seven ramps, or
// through the sixteen standard colours on a display without deep colour.
#include "saver/animation.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

// The next colour, 0..111; it keeps its place from one run to the next for
// as long as the program runs. Only the one animation thread of a run
// touches it, and runs follow each other through the host's wait.
int BlinkColour = 0;

class BlinkSaver final : public Animation {
public:
    void start(Canvas&, SaverContext&) override {}

    std::chrono::microseconds step(Canvas& canvas) override {
        canvas.fillAll(canvas.deepColour() ? BlinkColour : BasicColours[static_cast<std::size_t>(BlinkColour % 16)]);
        BlinkColour = BlinkColour >= SaverPaletteSize - 1 ? 0 : BlinkColour + 1;
        return BlinkStep;
    }
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 4,
    .label = "Blink",
    .surface = SaverSurface::Window,
    .settings = {},
    .make = [] { return std::make_unique<BlinkSaver>(); },
});

}  // namespace

}  // namespace quillo
