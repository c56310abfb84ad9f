// Torch: the screen goes black but for a round spot through which the
// desktop shows as it was when the saver started; the spot travels
// diagonally one pel at a time and bounces off the edges, its centre kept at
// least the spot's radius from each of them.
#include <algorithm>
#include <vector>

#include "saver/animation.h"
#include "saver/bounce.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class TorchSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        width_ = canvas.width();
        height_ = canvas.height();
        radius_ = context.settings.torchSize;
        // The picture as it is now: what changes on the screen later is not
        // seen through the spot.
        snapshot_ = canvas.readBlock({0, 0, width_, height_});
        spans_ = ellipseSpans(radius_, radius_);
        cx_ = width_ / 2;
        cy_ = height_ / 2;
        vx_ = vy_ = 1;
        canvas.fillAll(ClrBlack);
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        // Row by row through the square around the spot, which covers the
        // spot of the previous step, one pel away: black, but the snapshot
        // through the circle (the same pels as a filled circle of the
        // canvas). Each pel is written once, so the window never shows the
        // spot half black.
        const int reach = radius_ + 2;
        const int left = cx_ - reach, right = cx_ + reach;
        for (int y = cy_ - reach; y <= cy_ + reach; ++y) {
            const int dy = y - cy_;
            if (dy < -radius_ || dy > radius_ || y < 0 || y >= height_) {
                canvas.fill({left, y, right - left + 1, 1}, ClrBlack);
                continue;
            }
            const int half = spans_[static_cast<std::size_t>(dy + radius_)];
            const int from = std::max(cx_ - half, 0), to = std::min(cx_ + half, width_ - 1);
            canvas.fill({left, y, from - left, 1}, ClrBlack);
            if (from <= to)
                canvas.writeBlock(from, y, to - from + 1, 1,
                                  snapshot_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(from),
                                  width_);
            canvas.fill({cx_ + half + 1, y, right - cx_ - half, 1}, ClrBlack);
        }
        moveAndBounce(cx_, cy_, vx_, vy_, {radius_, radius_, width_ - radius_, height_ - radius_});
        return TorchStep;
    }

    void end() override {
        snapshot_.clear();
        snapshot_.shrink_to_fit();
    }

private:
    int width_ = 0;
    int height_ = 0;
    int radius_ = 0;
    std::vector<std::uint32_t> snapshot_;  // rows from the bottom, width_ each
    std::vector<int> spans_;
    int cx_ = 0;
    int cy_ = 0;
    int vx_ = 1;
    int vy_ = 1;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 10,
    .label = "Torch",
    .surface = SaverSurface::Desktop,
    .settings = {{&Settings::torchSize, 5, 48}},
    .make = [] { return std::make_unique<TorchSaver>(); },
});

}  // namespace

}  // namespace quillo
