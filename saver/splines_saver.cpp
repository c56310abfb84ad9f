// Splines: on a black screen curves in ever-changing colours pile up; the
// end points and one control point wander and bounce off the edges, the
// other control point circles around the screen's centre. Nothing is erased.
#include "saver/splines_saver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/bounce.h"
#include "saver/colour_counter.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

constexpr double TwoPi = 6.28318;
constexpr double PhaseStep = 0.002;

// Straight lines per curve at most: a curve across the whole screen with
// its control points far apart needs about 120.
constexpr int MostLines = 256;

// Both live for the program run; only the one animation thread of a run
// touches them, and runs follow each other through the host's wait.
double SplinesPhase = 0.0;
int SplinesColour = ColourCounterFirst;

}  // namespace

void moveSplinePoint(SplinePoint& point, int width, int height) {
    moveAndBounce(point.x, point.y, point.vx, point.vy, {0, 0, width, height});
}

CurvePoint circlingPoint(double phase, int width, int height) {
    const int radius = height / 2;
    return {width / 2 + static_cast<int>(std::sin(phase) * radius),
            height / 2 + static_cast<int>(std::cos(phase) * radius)};
}

int bezierLines(CurvePoint from, CurvePoint c1, CurvePoint c2, CurvePoint to) {
    // With n lines of equal steps in t the curve strays from them by at most
    // 1/8 of its second derivative's largest value over n squared, and that
    // value is at most 6 times the larger of the two second differences of
    // the control points.
    const auto size = [](int x, int y) { return std::hypot(double(x), double(y)); };
    const double bend = std::max(size(from.x - 2 * c1.x + c2.x, from.y - 2 * c1.y + c2.y),
                                 size(c1.x - 2 * c2.x + to.x, c1.y - 2 * c2.y + to.y));
    constexpr double Tolerance = 0.5;
    const double lines = std::ceil(std::sqrt(6.0 / 8.0 * bend / Tolerance));
    return std::clamp(static_cast<int>(lines), 1, MostLines);
}

void drawBezier(Canvas& canvas, CurvePoint from, CurvePoint c1, CurvePoint c2, CurvePoint to, int colour) {
    const int lines = bezierLines(from, c1, c2, to);
    CurvePoint last = from;
    for (int i = 1; i <= lines; ++i) {
        CurvePoint next = to;
        if (i < lines) {
            const double t = double(i) / lines, s = 1.0 - t;
            const double a = s * s * s, b = 3.0 * s * s * t, c = 3.0 * s * t * t, d = t * t * t;
            next.x = static_cast<int>(std::lround(a * from.x + b * c1.x + c * c2.x + d * to.x));
            next.y = static_cast<int>(std::lround(a * from.y + b * c1.y + c * c2.y + d * to.y));
        }
        canvas.line(last.x, last.y, next.x, next.y, colour);
        last = next;
    }
}

SplinesCarry splinesCarry() { return {SplinesPhase, SplinesColour}; }

namespace {

class SplinesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        canvas.fillAll(ClrBlack);
        width_ = canvas.width();
        height_ = canvas.height();
        for (SplinePoint& point : points_) {
            point.x = randomValue() % width_;
            point.y = randomValue() % height_;
            point.vx = randomValue() % 50 < 25 ? -1 : 1;
            point.vy = randomValue() % 50 < 25 ? -1 : 1;
            point.vx *= randomValue() % 4 + 1;
            point.vy *= randomValue() % 4 + 1;
        }
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        for (int curve = 0; curve < SplinesCurvesPerStep; ++curve) drawNextCurve(canvas);
        return SplinesStep;
    }

private:
    void drawNextCurve(Canvas& canvas) {
        SplinesPhase += PhaseStep;
        if (SplinesPhase > TwoPi) SplinesPhase -= TwoPi;
        for (SplinePoint& point : points_) moveSplinePoint(point, width_, height_);
        const int colour = counterColour(SplinesColour, canvas.deepColour());
        SplinesColour = nextCounter(SplinesColour);
        const CurvePoint circling = circlingPoint(SplinesPhase, width_, height_);
        drawBezier(canvas, {points_[0].x, points_[0].y}, {points_[1].x, points_[1].y}, circling,
                   {points_[2].x, points_[2].y}, colour);
    }

    std::array<SplinePoint, 3> points_{};  // the start, the wandering control point, the end
    int width_ = 0;
    int height_ = 0;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 12,
    .label = "Splines",
    .surface = SaverSurface::Window,
    .settings = {},
    .make = [] { return std::make_unique<SplinesSaver>(); },
});

}  // namespace

}  // namespace quillo
