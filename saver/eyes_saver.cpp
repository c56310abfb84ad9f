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

void drawEyes(Canvas& canvas, int x, int y, int size, int colour) {
    canvas.fillEllipse(x - EyeOffset, y, size, 2 * size, colour);
    canvas.fillEllipse(x + EyeOffset, y, size, 2 * size, colour);
}

}  // namespace

int eyesCountOf(int eyesCount) { return std::clamp(eyesCount, EyesFewest, EyesMost); }

EyesState placeEyes(int count, int width, int height) {
    EyesState state;
    state.count = eyesCountOf(count);
    state.width = width;
    state.height = height;
    for (int i = 0; i < state.count; ++i) {
        EyePair& pair = state.pairs[static_cast<std::size_t>(i)];
        pair.x = randomValue() % (width - 60) + 30;
        pair.y = randomValue() % (height - 100) + 50;
        pair.dx = eyeSpeed(randomValue());
        pair.dy = eyeSpeed(randomValue());
    }
    return state;
}

void moveEyePair(EyePair& pair, int width, int height) {
    moveAndBounce(pair.x, pair.y, pair.dx, pair.dy, {20, 30, width - 20, height - 30});
}

int pupilQuotient(const EyePair& pair, const EyePair& next) { return (pair.x - next.x) / (pair.y - next.y); }

double pupilAngle(const EyePair& pair, const EyePair& next) {
    // The quotient is whole, so the pupils turn in coarse jumps: while the
    // next pair is further away up or down than sideways they look straight
    // up or down.
    double angle = 0.0;
    if (pair.y != next.y) angle = std::atan(static_cast<double>(pupilQuotient(pair, next)));
    if (pair.y > next.y) angle += Pi;
    return angle;
}

PupilCentres pupilCentres(const EyePair& pair, const EyePair& next) {
    const double angle = pupilAngle(pair, next);
    const double across = pair.x + 7.0 * std::sin(angle);
    const int y = static_cast<int>(pair.y + 10.0 * std::cos(angle));
    return {static_cast<int>(across - EyeOffset), y, static_cast<int>(across + EyeOffset), y};
}

std::chrono::microseconds eyesRoundPause(int count) { return std::chrono::milliseconds{100 - 8 * eyesCountOf(count)}; }

EyesStep stepEyes(EyesState& state) {
    const int count = state.count;
    EyePair& pair = state.pairs[static_cast<std::size_t>(state.next)];
    EyesStep step;
    step.erasedX = pair.x;
    step.erasedY = pair.y;
    moveEyePair(pair, state.width, state.height);
    step.x = pair.x;
    step.y = pair.y;
    step.pupils = pupilCentres(pair, state.pairs[static_cast<std::size_t>((state.next + 1) % count)]);
    state.next = (state.next + 1) % count;
    if (state.next == 0) step.pause = eyesRoundPause(count);
    return step;
}

namespace {

class EyesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        canvas.fillAll(ClrBlack);
        state_ = placeEyes(context.settings.eyesCount, canvas.width(), canvas.height());
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const EyesStep step = stepEyes(state_);
        drawEyes(canvas, step.erasedX, step.erasedY, EraserSize, ClrBlack);
        drawEyes(canvas, step.x, step.y, WhiteSize, ClrWhite);
        canvas.fillEllipse(step.pupils.leftX, step.pupils.leftY, PupilSize, 2 * PupilSize, ClrBlack);
        canvas.fillEllipse(step.pupils.rightX, step.pupils.rightY, PupilSize, 2 * PupilSize, ClrBlack);
        return step.pause;
    }

private:
    EyesState state_;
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
