// Torch: the screen goes black but for a round spot through which the
// desktop shows as it was when the saver started; the spot travels
// diagonally one pel at a time and bounces off the edges, its centre kept at
// least the spot's radius from each of them.
#include <algorithm>
#include <vector>

#include "saver/animation.h"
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
        // The square covers the spot of the previous step, one pel away.
        const int reach = radius_ + 2;
        canvas.fill({cx_ - reach, cy_ - reach, 2 * reach + 1, 2 * reach + 1}, ClrBlack);
        // The snapshot through the circle, row by row: the same pels as a
        // filled circle of the canvas.
        for (int dy = -radius_; dy <= radius_; ++dy) {
            const int y = cy_ + dy;
            if (y < 0 || y >= height_) continue;
            const int half = spans_[static_cast<std::size_t>(dy + radius_)];
            const int from = std::max(cx_ - half, 0), to = std::min(cx_ + half, width_ - 1);
            if (from > to) continue;
            canvas.writeBlock(from, y, to - from + 1, 1,
                              snapshot_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                  static_cast<std::size_t>(from),
                              width_);
        }
        cx_ += vx_;
        cy_ += vy_;
        if (cx_ < radius_) {
            cx_ = radius_;
            vx_ = -vx_;
        }
        if (cy_ < radius_) {
            cy_ = radius_;
            vy_ = -vy_;
        }
        if (cx_ > width_ - radius_) {
            cx_ = width_ - radius_;
            vx_ = -vx_;
        }
        if (cy_ > height_ - radius_) {
            cy_ = height_ - radius_;
            vy_ = -vy_;
        }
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
