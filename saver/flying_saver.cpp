// Flying: the desktop as it was, with the main window bouncing diagonally
// over it one pel at a time, between 2 pels from the left and bottom edges
// and the right and top edges themselves; it ends where it stood.
#include "saver/animation.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

class FlyingSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        move_ = context.moveMainWindow;
        saved_ = context.savedMainWindowPos;
        screenWidth_ = context.screenWidth;
        screenHeight_ = context.screenHeight;
        x_ = saved_.x;
        y_ = saved_.y;
        dx_ = dy_ = 1;
        moveTo(canvas, x_, y_);
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const int oldX = x_, oldY = y_;
        x_ += dx_;
        y_ += dy_;
        bounce(x_, dx_, screenWidth_ - saved_.cx);
        bounce(y_, dy_, screenHeight_ - saved_.cy);
        canvas.markDirty({oldX, oldY, saved_.cx, saved_.cy});
        moveTo(canvas, x_, y_);
        return FlyingStep;
    }

    // Back to the saved place, whatever ended the run.
    void end() override {
        if (move_) move_(saved_.x, saved_.y);
    }

private:
    static void bounce(int& at, int& velocity, int upper) {
        if (at > upper) {
            at = upper;
            velocity = -velocity;
        }
        if (at < 2) {
            at = 2;
            velocity = -velocity;
        }
    }

    // The window draws the main window's picture over the canvas: where it
    // now stands must be presented again, as must where it stood.
    void moveTo(Canvas& canvas, int x, int y) {
        if (move_) move_(x, y);
        canvas.markDirty({x, y, saved_.cx, saved_.cy});
    }

    std::function<void(int, int)> move_;
    WindowPos saved_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int x_ = 0;
    int y_ = 0;
    int dx_ = 1;
    int dy_ = 1;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 2,
    .label = "Flying",
    .surface = SaverSurface::Desktop,
    .settings = {},
    .make = [] { return std::make_unique<FlyingSaver>(); },
});

}  // namespace

}  // namespace quillo
