// Black: a black screen, filled again every 20 ms.
#include "saver/animation.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class BlackSaver final : public Animation {
public:
    void start(Canvas&, SaverContext&) override {}
    std::chrono::microseconds step(Canvas& canvas) override {
        // The first fill writes whatever is not yet black; after it the canvas knows it is
        // uniformly black, so each later fill returns before touching a pel or marking a tile.
        canvas.fillAll(ClrBlack);
        return BlackStep;
    }
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 1,
    .label = "Black",
    .surface = SaverSurface::Window,
    .settings = {},
    .make = [] { return std::make_unique<BlackSaver>(); },
});

}  // namespace

}  // namespace quillo
