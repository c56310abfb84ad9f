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

// Lives for the program run; only the one animation thread of a run touches
// it, and runs follow each other through the host's wait.
SplinesCarry ProgramCarry;

}  // namespace

SplinePoint splinePointFrom(const std::array<int, 6>& drawn, int width, int height) {
    SplinePoint point;
    point.x = drawn[0] % width;
    point.y = drawn[1] % height;
    point.vx = drawn[2] % 50 < 25 ? -1 : 1;
    point.vy = drawn[3] % 50 < 25 ? -1 : 1;
    point.vx *= drawn[4] % 4 + 1;
    point.vy *= drawn[5] % 4 + 1;
    return point;
}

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

SplinesCarry splinesCarry() { return ProgramCarry; }

void keepSplinesCarry(SplinesCarry carry) { ProgramCarry = carry; }

double nextSplinesPhase(double phase) {
    phase += PhaseStep;
    if (phase > TwoPi) phase -= TwoPi;
    return phase;
}

SplinesState startSplines(int width, int height, SplinesCarry carry) {
    SplinesState state;
    state.width = width;
    state.height = height;
    state.carry = carry;
    for (SplinePoint& point : state.points) {
        std::array<int, 6> drawn{};
        for (int& value : drawn) value = randomValue();
        point = splinePointFrom(drawn, width, height);
    }
    return state;
}

SplinesCurve nextSplinesCurve(SplinesState& state, bool deepColour) {
    state.carry.phase = nextSplinesPhase(state.carry.phase);
    for (SplinePoint& point : state.points) moveSplinePoint(point, state.width, state.height);
    const int colour = counterColour(state.carry.colour, deepColour);
    state.carry.colour = nextCounter(state.carry.colour);
    const std::array<SplinePoint, 3>& p = state.points;
    return {{p[0].x, p[0].y}, {p[1].x, p[1].y}, circlingPoint(state.carry.phase, state.width, state.height),
            {p[2].x, p[2].y}, colour};
}

namespace {

class SplinesSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext&) override {
        canvas.fillAll(ClrBlack);
        state_ = startSplines(canvas.width(), canvas.height(), splinesCarry());
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        for (int curve = 0; curve < SplinesCurvesPerStep; ++curve) {
            const SplinesCurve c = nextSplinesCurve(state_, canvas.deepColour());
            drawBezier(canvas, c.from, c.c1, c.c2, c.to, c.colour);
        }
        keepSplinesCarry(state_.carry);
        return SplinesStep;
    }

private:
    SplinesState state_;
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
