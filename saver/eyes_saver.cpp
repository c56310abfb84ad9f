// Eyes: pairs of white eyes with black pupils drift over the black screen,
// each on a straight course that bounces off the edges, and every pair's
// pupils turn toward the next pair (the last looks at the first). One pair
// moves per step; after every round the animation rests a moment, the
// shorter the more pairs there are.
#include "saver/eyes_saver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/bounce.h"
#include "saver/palette.h"

namespace quillo {

namespace {

constexpr double Pi = 3.14159;

// The eyes of a pair stand this far left and right of its centre.
constexpr int EyeOffset = 8;

// Eyes are ellipses twice as high as wide: half a width m, half a height 2m.
constexpr int EraserSize = 10;
constexpr int WhiteSize = 7;
constexpr int PupilSize = 3;

int eyeSpeed() {
    const int speed = randomValue() % 8 - 4;
    return speed == 0 ? -4 : speed;
}

void drawEyes(Canvas& canvas, int x, int y, int size, int colour) {
    canvas.fillEllipse(x - EyeOffset, y, size, 2 * size, colour);
    canvas.fillEllipse(x + EyeOffset, y, size, 2 * size, colour);
}

}  // namespace

int eyesCountOf(int eyesCount) { return std::clamp(eyesCount, EyesFewest, EyesMost); }

EyesState placeEyes(int count, int width, int height) {
    EyesState state;
    state.count = eyesCountOf(count);
    for (int i = 0; i < state.count; ++i) {
        EyePair& pair = state.pairs[static_cast<std::size_t>(i)];
        pair.x = randomValue() % (width - 60) + 30;
        pair.y = randomValue() % (height - 100) + 50;
        pair.dx = eyeSpeed();
        pair.dy = eyeSpeed();
    }
    return state;
}

void moveEyePair(EyePair& pair, int width, int height) {
    moveAndBounce(pair.x, pair.y, pair.dx, pair.dy, {20, 30, width - 20, height - 30});
}

PupilCentres pupilCentres(const EyePair& pair, const EyePair& next) {
    // The quotient is whole, so the pupils turn in coarse jumps: while the
    // next pair is further away up or down than sideways they look straight
    // up or down.
    double angle = 0.0;
    if (pair.y != next.y) angle = std::atan(static_cast<double>((pair.x - next.x) / (pair.y - next.y)));
    if (pair.y > next.y) angle += Pi;
    const double across = pair.x + 7.0 * std::sin(angle);
    const int y = static_cast<int>(pair.y + 10.0 * std::cos(angle));
    return {static_cast<int>(across - EyeOffset), y, static_cast<int>(across + EyeOffset), y};
}

std::chrono::microseconds eyesRoundPause(int count) { return std::chrono::milliseconds{100 - 8 * eyesCountOf(count)}; }

namespace {

class EyesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        canvas.fillAll(ClrBlack);
        width_ = canvas.width();
        height_ = canvas.height();
        state_ = placeEyes(context.settings.eyesCount, width_, height_);
        next_ = 0;
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const int count = state_.count;
        EyePair& pair = state_.pairs[static_cast<std::size_t>(next_)];
        drawEyes(canvas, pair.x, pair.y, EraserSize, ClrBlack);
        moveEyePair(pair, width_, height_);
        drawEyes(canvas, pair.x, pair.y, WhiteSize, ClrWhite);
        const PupilCentres pupils = pupilCentres(pair, state_.pairs[static_cast<std::size_t>((next_ + 1) % count)]);
        canvas.fillEllipse(pupils.leftX, pupils.leftY, PupilSize, 2 * PupilSize, ClrBlack);
        canvas.fillEllipse(pupils.rightX, pupils.rightY, PupilSize, 2 * PupilSize, ClrBlack);
        next_ = (next_ + 1) % count;
        return next_ == 0 ? eyesRoundPause(count) : std::chrono::microseconds{0};
    }

private:
    EyesState state_;
    int next_ = 0;  // the pair the next step moves
    int width_ = 0;
    int height_ = 0;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 9,
    .label = "Eyes",
    .surface = SaverSurface::Window,
    .settings = {{&Settings::eyesCount, EyesFewest, EyesMost}},
    .make = [] { return std::make_unique<EyesSaver>(); },
});

}  // namespace

}  // namespace quillo
