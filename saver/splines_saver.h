// The Splines saver's state and its step decisions: three points that
// wander and bounce off the screen's edges, a control point circling the
// centre, the colour counter, and the cubic Bézier curve through them drawn
// as short straight lines.
#pragma once

#include <array>

#include "saver/canvas.h"
#include "saver/colour_counter.h"

namespace quillo {

struct SplinePoint {
    int x = 0;
    int y = 0;
    int vx = 0;  // -4..-1 or 1..4
    int vy = 0;
};

// A point placed from six values drawn from the generator, in this order:
// x (by the width), y (by the height), the signs of vx and of vy (-1 for a
// value whose remainder by 50 is below 25, else +1), the speeds of vx and of
// vy (1..4, the remainder by 4 plus 1).
SplinePoint splinePointFrom(const std::array<int, 6>& drawn, int width, int height);

// One move of a point; the edges 0, width and height themselves are places a
// point can stand on, and one that overshoots is put there and turns.
void moveSplinePoint(SplinePoint& point, int width, int height);

struct CurvePoint {
    int x = 0;
    int y = 0;

    bool operator==(const CurvePoint&) const = default;
};

// The control point at `phase` (radians) on the circle of radius height / 2
// about the screen's centre.
CurvePoint circlingPoint(double phase, int width, int height);

// How many straight lines the curve from `from` to `to` with the control
// points `c1` and `c2` is drawn with: enough that no point of the curve is
// more than half a pel from them.
int bezierLines(CurvePoint from, CurvePoint c1, CurvePoint c2, CurvePoint to);

// Draws that curve, both end points included.
void drawBezier(Canvas& canvas, CurvePoint from, CurvePoint c1, CurvePoint c2, CurvePoint to, int colour);

// What lives from one run to the next: the circling point's phase and the
// colour counter, both as the next step finds them. A program starts with
// the phase 0 and the counter at its first value.
struct SplinesCarry {
    double phase = 0.0;
    int colour = ColourCounterFirst;
};

// The program run's: as the last step of a run left it, for the next run.
SplinesCarry splinesCarry();
void keepSplinesCarry(SplinesCarry carry);

// The phase after `phase`: 0.002 further, and a round (6.28318) back once it
// is past one.
double nextSplinesPhase(double phase);

// What a run keeps.
struct SplinesState {
    std::array<SplinePoint, 3> points{};  // the start, the wandering control point, the end
    SplinesCarry carry;
    int width = 0;  // the screen's
    int height = 0;
};

// A run's start on a screen of `width` x `height`: the three points in turn,
// each from six values of the generator; the phase and counter as `carry`.
SplinesState startSplines(int width, int height, SplinesCarry carry);

// A curve of a step, in a colour of the canvas's model.
struct SplinesCurve {
    CurvePoint from, c1, c2, to;
    int colour = 0;

    bool operator==(const SplinesCurve&) const = default;
};

// The next curve: the phase goes on, the three points move, and the curve
// runs from the first point to the third with the second one and the
// circling point at the new phase as its control points, in the counter's
// colour; then the counter goes on.
SplinesCurve nextSplinesCurve(SplinesState& state, bool deepColour);

}  // namespace quillo
