// How the Splines saver's curve is made: three points that wander and
// bounce off the screen's edges, a control point circling the centre, and
// the cubic Bézier curve through them drawn as short straight lines.
#pragma once

#include "saver/canvas.h"

namespace quillo {

struct SplinePoint {
    int x = 0;
    int y = 0;
    int vx = 0;  // -4..-1 or 1..4
    int vy = 0;
};

// One move of a point; the edges 0, width and height themselves are places a
// point can stand on, and one that overshoots is put there and turns.
void moveSplinePoint(SplinePoint& point, int width, int height);

struct CurvePoint {
    int x = 0;
    int y = 0;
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
// colour counter, both as the next step finds them.
struct SplinesCarry {
    double phase = 0.0;
    int colour = 0;
};
SplinesCarry splinesCarry();

}  // namespace quillo
