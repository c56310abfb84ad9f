// Splines on an off-screen canvas with a seeded generator: the points'
// bounce, the circling control point, the colour counter, the curve drawn as
// short lines, and what lives from one run to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/colour_counter.h"
#include "saver/palette.h"
#include "saver/splines_saver.h"
#include "saver/step_rates.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

TEST(SplinesSaver, IsRegisteredWithoutSettings) {
    // The same number fetches the animation in the last test, which steps it.
    const AnimationEntry* entry = findAnimation(12);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->label), "Splines");
    EXPECT_EQ(entry->surface, SaverSurface::Window);
    EXPECT_TRUE(entry->settings.empty());
}

TEST(SplinesSaver, APointIsPlacedFromSixDrawnValues) {
    // A screen of 100 x 50; the values x, y, the two signs, the two speeds.
    struct Case {
        const char* shows;
        // In the order in which they are drawn: x, y, sign of vx, sign of vy, speed of vx, speed
        // of vy.
        std::array<int, 6> drawn;
        SplinePoint point;
    };
    // The seventh row traced: 250 % 100 = 50 and 149 % 50 = 49 give the place; 0 % 50 is below 25,
    // so vx is backward, and 99 % 50 = 49 makes vy forward; the speeds are 4 % 4 + 1 = 1 and 5 % 4
    // + 1 = 2, giving -1 and 2. No speed is ever 0, so a point keeps moving on both axes.
    const Case cases[] = {
        {"below 25 by 50: backward", {0, 0, 24, 0, 0, 0}, {0, 0, -1, -1}},
        {"25 by 50 and above: forward", {0, 0, 25, 49, 0, 0}, {0, 0, 1, 1}},
        {"the sign by the remainder of 50", {0, 0, 50, 74, 0, 0}, {0, 0, -1, -1}},
        {"... 75 forward again", {0, 0, 75, 99, 0, 0}, {0, 0, 1, 1}},
        {"speeds are the remainder by 4, plus 1", {0, 0, 30, 30, 1, 2}, {0, 0, 2, 3}},
        {"the fastest, backward", {0, 0, 10, 10, 3, 32767}, {0, 0, -4, -4}},
        {"x by the width, y by the height", {250, 149, 0, 99, 4, 5}, {50, 49, -1, 2}},
        {"the last places: W - 1 and H - 1", {32699, 32749, 99, 0, 2, 3}, {99, 49, 3, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const SplinePoint p = splinePointFrom(c.drawn, 100, 50);
        EXPECT_EQ(p.x, c.point.x);
        EXPECT_EQ(p.y, c.point.y);
        EXPECT_EQ(p.vx, c.point.vx);
        EXPECT_EQ(p.vy, c.point.vy);
    }
}

TEST(SplinesSaver, AStartPlacesThePointsInTurnAndKeepsThePhaseAndCounterItFinds) {
    constexpr int W = 640, H = 480;
    // Three points take six values each; the nineteenth is what the generator must give next if
    // the start drew neither more nor fewer.
    const std::vector<int> values = drawn(13, 19);
    // Rewinds the generator, so that startSplines draws the same values again.
    seedRandom(13);
    const SplinesState state = startSplines(W, H, {1.5, 77});
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::array<int, 6> six{};
        // Point i takes the values from 6 * i to 6 * i + 5, so the order of the draws is checked
        // along with the arithmetic.
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(6 * i), 6, six.begin());
        const SplinePoint expected = splinePointFrom(six, W, H);
        EXPECT_EQ(state.points[i].x, expected.x);
        EXPECT_EQ(state.points[i].y, expected.y);
        EXPECT_EQ(state.points[i].vx, expected.vx);
        EXPECT_EQ(state.points[i].vy, expected.vy);
    }
    EXPECT_EQ(randomValue(), values[18]);  // eighteen values, no more
    EXPECT_EQ(state.carry.phase, 1.5);
    EXPECT_EQ(state.carry.colour, 77);
    EXPECT_EQ(state.width, W);
    EXPECT_EQ(state.height, H);
}

TEST(SplinesSaver, ThePhaseGoesOnByTwoThousandthsAndARoundBackOncePastIt) {
    struct Case {
        const char* shows;
        double phase, after;
    };
    // The wrap subtracts 6.28318 and does not reset to 0: 6.2822 + 0.002 = 6.2842 leaves 0.00102.
    // A phase of exactly 6.28318 is stepped first and so ends at 0.002.
    const Case cases[] = {
        {"from 0", 0.0, 0.002},
        {"on", 1.0, 1.002},
        {"up to a round, not past it", 6.28, 6.282},
        {"past a round: back by 6.28318", 6.2822, 0.00102},
        {"from the round itself", 6.28318, 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_NEAR(nextSplinesPhase(c.phase), c.after, 1e-12);
    }
    // A round of the circling point: a little over three thousand steps.
    double phase = 0.0;
    int steps = 0;
    // The phase falls below one step only after a wrap. After 3141 steps it is 6.282, still within
    // the round; the next gives 6.284 and wraps to 0.00082, which ends the loop. The 1e-9 keeps
    // the first step, about 0.002, from counting as a wrap through rounding, and the limit of
    // 10000 ends the loop if no wrap comes.
    do {
        phase = nextSplinesPhase(phase);
        ++steps;
    } while (phase >= 0.002 - 1e-9 && steps < 10000);
    EXPECT_EQ(steps, 3142);
}

TEST(SplinesSaver, ACurveGoesFromTheFirstPointToTheThirdAfterTheyMoved) {
    // A screen of 1000 x 800: the circling point at the phase 0.002 stands
    // at (500, 799); at 1.570795 + 0.002 its offset of -0.8 up is cut toward
    // zero, so it stands at (899, 400).
    struct Case {
        const char* shows;
        SplinesCarry carry;
        bool deep;
        SplinesCurve curve;
        SplinesCarry after;
    };
    // A curve lists its start, two control points, end and colour. The start, first control point
    // and end are the three points after their move, and the second control point is the circling
    // one at the phase already advanced. The colour is that of the counter before it advances:
    // counter 10 draws in 10 and leaves 11.
    const Case cases[] = {
        {"a program's first curve: the phase 0.002 and entry 10",
         {0.0, 10},
         true,
         {{11, 22}, {497, 404}, {500, 799}, {1000, 800}, 10},
         {0.002, 11}},
        {"the counter's last value draws in the last entry and goes back to 10",
         {1.570795, 112},
         true,
         {{11, 22}, {497, 404}, {899, 400}, {1000, 800}, 111},
         {1.572795, 10}},
        {"without deep colour the counter picks a basic colour without black",
         {0.0, 10},
         false,
         {{11, 22}, {497, 404}, {500, 799}, {1000, 800}, ClrCyan},
         {0.002, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        SplinesState state;
        state.width = 1000;
        state.height = 800;
        state.carry = c.carry;
        // One move takes these to (11, 22), (497, 404) and (1002, 800); the last x is then put
        // back to 1000.
        state.points = {{{10, 20, 1, 2}, {500, 400, -3, 4}, {998, 799, 4, 1}}};
        // The call returns the curve and also advances the state it is given, so the checks below
        // read the points, phase and counter it left behind.
        EXPECT_EQ(nextSplinesCurve(state, c.deep), c.curve);
        EXPECT_NEAR(state.carry.phase, c.after.phase, 1e-12);
        EXPECT_EQ(state.carry.colour, c.after.colour);
        // The points moved: the third put back on the width, turned, and
        // standing on the height itself without a turn.
        EXPECT_EQ(state.points[2].x, 1000);
        EXPECT_EQ(state.points[2].vx, -4);
        EXPECT_EQ(state.points[2].y, 800);
        EXPECT_EQ(state.points[2].vy, 1);
    }
}

TEST(SplinesSaver, PointsStopOnTheEdgesThemselvesAndTurnWhenTheyOvershoot) {
    // A screen of 100 x 50.
    struct Case {
        const char* shows;
        SplinePoint before;
        SplinePoint after;
    };
    // A turn needs the new place to be beyond 0 or the size, not merely on it: 96 + 4 = 100 keeps
    // its speed, while 98 + 4 = 102 is set to 100 and reversed. A point resting on the edge turns
    // at its next move. The size itself is an allowed place although the last pel is one less, so
    // an end of a curve can lie just off the canvas.
    const Case cases[] = {
        {"vx 4 at W - 2: to W + 2, back to W, turned", {98, 20, 4, 1}, {100, 21, -4, 1}},
        {"onto W itself: no turn", {96, 20, 4, 1}, {100, 21, 4, 1}},
        {"past 0 on the left", {2, 20, -3, 1}, {0, 21, 3, 1}},
        {"onto 0 itself", {3, 20, -3, 1}, {0, 21, -3, 1}},
        {"past 0 at the bottom", {40, 1, 2, -4}, {42, 0, 2, 4}},
        {"past H at the top", {40, 49, 2, 2}, {42, 50, 2, -2}},
        {"onto H itself", {40, 48, 2, 2}, {42, 50, 2, 2}},
        {"free", {40, 20, -1, -2}, {39, 18, -1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // moveSplinePoint changes the point in place, so it works on a copy of the row.
        SplinePoint point = c.before;
        moveSplinePoint(point, 100, 50);
        EXPECT_EQ(point.x, c.after.x);
        EXPECT_EQ(point.y, c.after.y);
        EXPECT_EQ(point.vx, c.after.vx);
        EXPECT_EQ(point.vy, c.after.vy);
    }
}

TEST(SplinesSaver, TheControlPointCirclesTheCentreAtHalfTheHeight) {
    // 1000 x 800: the centre (500, 400), the radius 400; offsets are cut
    // toward zero.
    struct Case {
        double phase;
        int x, y;
    };
    // The x offset follows the sine and the y offset the cosine, so the round starts at the top.
    // Cutting happens on the offset, before the centre is added: at 3.14159 the y offset is just
    // short of -400, becomes -399 and gives 1, not 0.
    const Case cases[] = {
        {0.0, 500, 800}, {0.002, 500, 799}, {1.570795, 899, 400}, {3.14159, 500, 1}, {4.712385, 101, 400},
    };
    for (const Case& c : cases) {
        const CurvePoint q = circlingPoint(c.phase, 1000, 800);
        EXPECT_EQ(q.x, c.x) << c.phase;
        EXPECT_EQ(q.y, c.y) << c.phase;
    }
}

TEST(SplinesSaver, ColourCounterRunsThroughThePaletteOrTheBasicColoursWithoutBlack) {
    // With deep colour the counter is itself the palette entry. It runs from 10 to 112, 103
    // values, so entry 111 is used for two curves in a row before the round begins again.
    EXPECT_EQ(counterColour(10, true), 10);
    EXPECT_EQ(counterColour(111, true), 111);
    // One past the palette: the colour of the step before.
    EXPECT_EQ(counterColour(112, true), 111);
    EXPECT_EQ(counterColour(10, false), BasicColours[11]);
    EXPECT_EQ(counterColour(10, false), ClrCyan);
    // Counters 10 to 24 give each of the fifteen entries after black once.
    std::multiset<int> colours;
    // Comparing multisets ignores the order in which the counters give the colours; only a missing
    // or repeated one fails.
    for (int counter = 10; counter <= 24; ++counter) colours.insert(counterColour(counter, false));
    EXPECT_EQ(colours, std::multiset<int>(BasicColours.begin() + 1, BasicColours.end()));
    EXPECT_EQ(counterColour(25, false), counterColour(10, false));
    EXPECT_EQ(nextCounter(10), 11);
    EXPECT_EQ(nextCounter(111), 112);
    EXPECT_EQ(nextCounter(112), 10);
}

TEST(SplinesSaver, TheCurveIsDrawnWithinAPelOfTheTrueCurveAndNothingElse) {
    constexpr int W = 1920, H = 1080;
    struct Case {
        const char* shows;
        CurvePoint from, c1, c2, to;
    };
    const Case cases[] = {
        {"straight", {10, 10}, {500, 300}, {1000, 600}, {1500, 900}},
        {"an S over the screen", {0, 0}, {1920, 0}, {0, 1080}, {1919, 1079}},
        {"a loop", {900, 500}, {1900, 1000}, {0, 1000}, {1000, 500}},
        {"a tight bend at one end", {960, 540}, {961, 1080}, {960, 0}, {962, 541}},
        {"all on one point", {300, 300}, {300, 300}, {300, 300}, {300, 300}},
        {"control points beyond the screen", {100, 100}, {1920, 1080}, {-500, 1080}, {1800, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // A new canvas for each case, so that a pel that is not black can only come from this
        // curve.
        Canvas canvas(W, H, true);
        drawBezier(canvas, c.from, c.c1, c.c2, c.to, ClrWhite);
        EXPECT_EQ(canvas.rgbAt(c.from.x, c.from.y), 0xFFFFFFu);
        EXPECT_EQ(canvas.rgbAt(c.to.x, c.to.y), 0xFFFFFFu);
        // The number of lines stays bounded however long or bent the curve is.
        EXPECT_LE(bezierLines(c.from, c.c1, c.c2, c.to), 256);
        // Every point of the curve has a drawn pel next to it ...
        std::vector<std::pair<double, double>> curve;
        // Dense enough for these cases: the longest distance between neighbouring control points
        // is about 2520 pels, so the curve moves at most 3 * 2520 / 20000, under 0.4 pel, from one
        // sample to the next. Longer curves would need more samples.
        constexpr int Samples = 20000;
        for (int i = 0; i <= Samples; ++i) {
            const double t = double(i) / Samples, s = 1 - t;
            // The cubic Bezier formula worked out directly, as a reference independent of the
            // short lines that drawBezier uses.
            const double x = s * s * s * c.from.x + 3 * s * s * t * c.c1.x + 3 * s * t * t * c.c2.x + t * t * t * c.to.x;
            const double y = s * s * s * c.from.y + 3 * s * s * t * c.c1.y + 3 * s * t * t * c.c2.y + t * t * t * c.to.y;
            curve.emplace_back(x, y);
            const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
            // Leaves out samples off the canvas or on its outermost pels, so that the 3 x 3 search
            // below stays inside it. These samples remain in curve, which the second check needs
            // for pels along the border.
            if (px < 1 || py < 1 || px >= W - 1 || py >= H - 1) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = canvas.rgbAt(px + dx, py + dy) != 0;
            ASSERT_TRUE(near) << "t = " << t << " at " << px << ", " << py;
        }
        // ... and every drawn pel lies next to the curve.
        std::sort(curve.begin(), curve.end());
        const std::vector<std::uint32_t> pels = canvas.readBlock({0, 0, W, H});
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (pels[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] == 0) continue;
                // The very low y makes the search stop at the first sample whose x is at least x -
                // 1.5, whatever that sample's y is.
                auto from = std::lower_bound(curve.begin(), curve.end(), std::pair(x - 1.5, -1e9));
                bool near = false;
                // Ends at the first sample beyond x + 1.5, since the sorting puts all later ones
                // further right.
                for (auto at = from; at != curve.end() && at->first <= x + 1.5 && !near; ++at)
                    near = std::abs(at->second - y) <= 1.5;
                ASSERT_TRUE(near) << "a stray pel at " << x << ", " << y;
            }
    }
}

TEST(SplinesSaver, RunsGoOnWithThePhaseAndTheColourWhereTheLastOneStopped) {
    // The only test that steps the animation: in a fresh program the phase
    // is 0 and the counter 10.
    ASSERT_EQ(splinesCarry().phase, 0.0);
    ASSERT_EQ(splinesCarry().colour, 10);
    constexpr int W = 1000, H = 800;
    // The expected phase and colour are declared outside the loop over the seeds, because the
    // second run must go on from the first one's values.
    double phase = 0.0;
    int colour = 10;
    for (unsigned seed : {7u, 8u}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        std::vector<int> v(18);
        for (int& value : v) value = randomValue();
        // x, y, the two signs, the two speeds of each point in turn.
        std::vector<SplinePoint> points;
        for (std::size_t i = 0; i < 3; ++i) {
            // The placing rule is written out here instead of calling splinePointFrom, so the
            // expected points do not rest on that function.
            const int sx = v[6 * i + 2] % 50 < 25 ? -1 : 1, sy = v[6 * i + 3] % 50 < 25 ? -1 : 1;
            points.push_back({v[6 * i] % W, v[6 * i + 1] % H, sx * (v[6 * i + 4] % 4 + 1), sy * (v[6 * i + 5] % 4 + 1)});
        }
        // Seeded again so that the animation's start draws the same eighteen values.
        seedRandom(seed);
        Canvas canvas(W, H, true);
        // White beforehand, so that the black found after the start shows that the start cleared
        // the canvas.
        canvas.fillAll(ClrWhite);
        // Each run makes a new animation, so the phase and the counter have to outlive the object
        // that advanced them.
        auto splines = findAnimation(12)->make();
        SaverContext context;
        splines->start(canvas, context);
        EXPECT_EQ(canvas.rgbAt(W / 2, H / 2), canvas.rgbAt(0, 0));
        EXPECT_EQ(canvas.rgbAt(0, 0), 0u);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(splines->step(canvas), SplinesStep);
            // The step's curves, each from the first point to the third in
            // the counter's colour; the last one lies on top.
            std::uint32_t rgb = 0;
            for (int curve = 0; curve < SplinesCurvesPerStep; ++curve) {
                // Added up step by step, just as the animation does, so that the exact comparison
                // below holds; a multiplied value could differ in its last bits. No wrap is
                // modelled: the 80 steps of both runs must stay within 3141 curves, which allows
                // up to 39 curves per step.
                phase += 0.002;
                for (SplinePoint& point : points) moveSplinePoint(point, W, H);
                // Taken before the counter advances, so after the loop rgb holds the colour of the
                // last curve drawn.
                rgb = paletteRgb(counterColour(colour, true));
                colour = nextCounter(colour);
            }
            EXPECT_EQ(splinesCarry().phase, phase);
            EXPECT_EQ(splinesCarry().colour, colour);
            for (const SplinePoint& end : {points[0], points[2]}) {
                // A point may stand on the width or height itself, one past the last pel, where
                // there is nothing to read.
                if (end.x < W && end.y < H) {
                    EXPECT_EQ(canvas.rgbAt(end.x, end.y), rgb);
                }
            }
        }
        // Ending the run must leave the phase and the counter alone; the next seed's first step
        // would show a reset.
        splines->end();
    }
}

}  // namespace
}  // namespace quillo
