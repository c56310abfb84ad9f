// Black, Flying, Lines and Blink, step by step on an off-screen canvas with
// a seeded generator; their entries in the registry; the clamping of the
// settings an animation reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/lines_saver.h"
#include "saver/palette.h"
#include "saver/saver_choice.h"
#include "saver/step_rates.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

TEST(SaverAnimations, TheFourAreRegistered) {
    struct Case {
        int number;
        std::string label;
        SaverSurface surface;
    };
    const Case cases[] = {
        {1, "Black", SaverSurface::Window},
        {2, "Flying", SaverSurface::Desktop},
        {3, "Lines", SaverSurface::Window},
        {4, "Blink", SaverSurface::Window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AnimationEntry* entry = findAnimation(c.number);
        // Stops the test at a missing entry, because the lines below read through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label, c.label);
        EXPECT_EQ(entry->surface, c.surface);
        EXPECT_TRUE(entry->settings.empty());
        EXPECT_NE(entry->make(), nullptr);
        const std::vector<const AnimationEntry*> all = registeredAnimations();
        // The list must hold the very pointer that findAnimation returned, and hold it once. A
        // second registration under the same number would show up here as a missing or repeated
        // entry.
        EXPECT_EQ(std::count(all.begin(), all.end(), entry), 1);
    }
    // A number taken or outside 1..14 is refused and changes nothing.
    for (int number : {1, 0, 15}) EXPECT_FALSE(registerAnimation({.number = number, .label = "Other", .settings = {}, .make = {}})) << number;
    // The refused call above carried the label "Other" for number 1, so reading "Black" here shows
    // that the first entry was not overwritten. The next line shows the same for number 0, which
    // must not have been stored.
    EXPECT_EQ(std::string(findAnimation(1)->label), "Black");
    EXPECT_EQ(findAnimation(0), nullptr);
}

TEST(SaverAnimations, BlackFillsBlackAndThenCostsNothing) {
    Canvas canvas(70, 40, true);
    canvas.fill({5, 5, 3, 3}, 20);
    // The far corner of the 70 x 40 canvas gets a pel of its own, so that a fill which stops one
    // column or row short is caught.
    canvas.setPel(69, 39, ClrWhite);
    // Drops the marks left by the two drawing calls above. Without this the dirty check after the
    // first step would pass even if the saver had drawn nothing.
    canvas.takeDirty();
    auto black = make(1);
    SaverContext context = contextFor(canvas);
    black->start(canvas, context);
    EXPECT_EQ(black->step(canvas), BlackStep);
    EXPECT_EQ(canvas.rgbAt(6, 6), 0u);
    EXPECT_EQ(canvas.rgbAt(69, 39), 0u);
    EXPECT_TRUE(canvas.dirty());
    canvas.takeDirty();
    // The canvas is black by now. A second step must return the same pause but leave no mark, so
    // that nothing has to be shown again.
    EXPECT_EQ(black->step(canvas), BlackStep);
    EXPECT_FALSE(canvas.dirty());
    black->end();
}

// Both coordinates move by one pel a step and turn independently. A turn costs one step in which
// that coordinate stands still: x reaches 20 at step 10, is still 20 at step 11 and is 19 at step
// 12. The far limits are the screen less the window, 50 - 30 = 20 and 40 - 25 = 15.
TEST(SaverAnimations, FlyingBouncesBetweenTwoPelsAndTheFarEdgesAndEndsWhereItStood) {
    // A 30 x 25 window from (10, 10) on a 50 x 40 screen: x turns at 20 and
    // 2, y at 15 and 2.
    struct Case {
        int steps;
        int x, y;
    };
    const Case cases[] = {
        {1, 11, 11},  {5, 15, 15},  {6, 16, 15},  {7, 17, 14},  {10, 20, 11}, {11, 20, 10},
        {12, 19, 9},  {19, 12, 2},  {20, 11, 2},  {21, 10, 3},  {29, 2, 11},  {30, 2, 12},
        {31, 3, 13},
    };
    Canvas canvas(50, 40, true);
    SaverContext context = contextFor(canvas);
    context.savedMainWindowPos.x = 10;
    context.savedMainWindowPos.y = 10;
    context.savedMainWindowPos.cx = 30;
    context.savedMainWindowPos.cy = 25;
    std::vector<std::pair<int, int>> moves;
    // Records the moves instead of moving a window. The start adds one move and each step one
    // more, so moves[n] is the place after n steps and moves[0] the place at the start.
    context.moveMainWindow = [&](int x, int y) { moves.emplace_back(x, y); };
    auto flying = make(2);
    flying->start(canvas, context);
    ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{10, 10}}));
    for (int step = 1; step <= 31; ++step) EXPECT_EQ(flying->step(canvas), FlyingStep);
    for (const Case& c : cases) EXPECT_EQ(moves[static_cast<std::size_t>(c.steps)], std::pair(c.x, c.y)) << c.steps;
    flying->end();
    // The last step left the window at (3, 13), so only the end itself can have brought it back to
    // the saved position.
    EXPECT_EQ(moves.back(), std::pair(10, 10));
}

TEST(SaverAnimations, FlyingMarksWhereTheWindowStoodAndWhereItStands) {
    constexpr int T = Canvas::TileSize;
    // From the last pel of the second tile column and row into the third.
    Canvas canvas(8 * T, 8 * T, true);
    SaverContext context = contextFor(canvas);
    context.savedMainWindowPos.x = 2 * T - 1;
    context.savedMainWindowPos.y = 2 * T - 1;
    context.savedMainWindowPos.cx = 10;
    context.savedMainWindowPos.cy = 10;
    auto flying = make(2);
    flying->start(canvas, context);
    // The window's first pel is the last of the second tile and the rest lie in the third, so both
    // tiles are marked whole in each direction: from T, 2 * T wide and high. Taking the marks also
    // clears them, so the next check sees those of the step alone.
    EXPECT_EQ(canvas.takeDirty(), (std::vector<PelRect>{{T, T, 2 * T, 2 * T}}));
    flying->step(canvas);
    // After one step the window starts at 2 * T and has left the second tile. That tile must still
    // be marked, since the place just left has to be redrawn; marking only the new place would
    // give a rectangle starting at 2 * T.
    EXPECT_EQ(canvas.takeDirty(), (std::vector<PelRect>{{T, T, 2 * T, 2 * T}}));
    flying->end();  // no place to move it to: nothing happens
}

TEST(SaverAnimations, LinesEndPointsBounceOffTheEdgesInTheSameStep) {
    // A screen of 100 x 50; each row moves one coordinate, the others stand.
    struct Case {
        const char* shows;
        std::size_t coordinate;  // x1, y1, x2, y2
        // The speed is the size a velocity takes after a turn and the velocity carries the sign.
        // For example, 98 with velocity 4 would come to 102 on a width of 100, so it stops at 100
        // and goes on with -4.
        int at, speed, velocity;
        int atAfter, velocityAfter;
    };
    const Case cases[] = {
        {"x1 overshooting the left edge is clamped to 0 and turns", 0, 2, 3, -3, 0, 3},
        {"y2 overshooting the bottom edge", 3, 0, 4, -4, 0, 4},
        {"0 itself is reached without turning", 1, 3, 3, -3, 0, -3},
        {"x2 overshooting the right edge stops on the width itself and turns", 2, 98, 4, 4, 100, -4},
        {"the width itself is reached without turning", 0, 98, 2, 2, 100, 2},
        {"y1 overshooting the top stops on the height and turns", 1, 49, 3, 3, 50, -3},
        {"x1 beyond the height but within the width goes on", 0, 60, 1, 1, 61, 1},
        {"a free coordinate moves by its velocity", 2, 40, 2, -2, 38, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        LinesMotion motion;
        motion.at = {10, 10, 10, 10};
        motion.speed = {1, 1, 1, 1};
        // With no velocity the other three coordinates must stay at 10, so a bounce that touches
        // the wrong coordinate fails the comparison.
        motion.velocity = {0, 0, 0, 0};
        motion.at[c.coordinate] = c.at;
        motion.speed[c.coordinate] = c.speed;
        motion.velocity[c.coordinate] = c.velocity;
        // Copied before the move, then changed only in the coordinate under test. The comparisons
        // below therefore cover all four coordinates and also hold the speeds unchanged.
        LinesMotion expected = motion;
        expected.at[c.coordinate] = c.atAfter;
        expected.velocity[c.coordinate] = c.velocityAfter;
        moveLines(motion, 100, 50);
        EXPECT_EQ(motion.at, expected.at);
        EXPECT_EQ(motion.velocity, expected.velocity);
        EXPECT_EQ(motion.speed, expected.speed);
    }
}

TEST(SaverAnimations, LinesColoursOfConsecutiveLines) {
    // Big enough that 120 lines never reach an edge.
    constexpr int W = 1500, H = 1500, Lines = 120;
    // At up to 4 pels a step, the end point starting at 1000 is at 1480 at most after 120 moves,
    // below 1500. Each expected end point therefore lies on the canvas and no velocity turns.
    constexpr unsigned Seed = 11;
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "palette indexes 0, 1, ..., 111, 0, ... from every start" : "random basic colours");
        // The first four values become the speeds and the rest give one colour a line. The
        // generator is seeded again below, so that the saver draws this same sequence from its
        // beginning.
        const std::vector<int> values = drawn(Seed, 4 + Lines);
        seedRandom(Seed);
        // Two runs: the colour counter restarts with each.
        for (int run = 0; run < 2; ++run) {
            Canvas canvas(W, H, deep);
            // White in the corners beforehand means that the two black pels read after the start
            // prove that the start cleared the canvas.
            canvas.fillAll(ClrWhite);
            auto lines = make(3);
            SaverContext context = contextFor(canvas);
            // The first run has used up values, so the second needs the same seed again to get the
            // same speeds and colours.
            if (run == 1) seedRandom(Seed);
            lines->start(canvas, context);
            EXPECT_EQ(canvas.rgbAt(0, 0), 0u);
            EXPECT_EQ(canvas.rgbAt(W - 1, H - 1), 0u);
            // Four speeds from the generator in the order x1, y1, x2, y2.
            LinesMotion expected;
            for (std::size_t i = 0; i < 4; ++i) expected.speed[i] = expected.velocity[i] = values[i] % 4 + 1;
            expected.at = {W / 3, H / 3, 2 * W / 3, 2 * H / 3};
            int blackLines = 0;
            for (int line = 0; line < Lines; ++line) {
                SCOPED_TRACE(line);
                const int colour =
                    deep ? line % 112 : BasicColours[static_cast<std::size_t>(values[4 + line] % 16)];
                blackLines += colour == ClrBlack ? 1 : 0;
                EXPECT_EQ(lines->step(canvas), LinesStep);
                // Both end points are part of the line. They are read straight after the step,
                // before a later line can cross them.
                EXPECT_EQ(canvas.rgbAt(expected.at[0], expected.at[1]), canvas.rgbOf(colour));
                EXPECT_EQ(canvas.rgbAt(expected.at[2], expected.at[3]), canvas.rgbOf(colour));
                // Moved only after the checks, because a step draws the line first and then moves
                // its end points.
                moveLines(expected, W, H);
            }
            lines->end();
            if (!deep) {
                EXPECT_GT(blackLines, 0);  // black is one of them
            }
        }
    }
}

TEST(SaverAnimations, LinesStartWithFourDrawnSpeedsAtAThirdAndTwoThirdsOfTheScreen) {
    // A speed for every value the generator can give: its remainder by 4, plus 1.
    const std::pair<int, int> speeds[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {32766, 3}, {32767, 4}};
    for (const auto& [value, speed] : speeds) EXPECT_EQ(linesSpeed(value), speed) << value;

    struct Case {
        const char* shows;
        int width, height;
        std::array<int, 4> at;
    };
    // The two thirds are taken as 2 * size / 3 in whole numbers: for 101 that is 202 / 3 = 67,
    // where twice the third would give 66.
    const Case cases[] = {
        {"thirds of 1920 x 1080", 1920, 1080, {640, 360, 1280, 720}},
        {"cut down to whole pels", 100, 50, {33, 16, 66, 33}},
        {"two thirds cut down, not twice a third", 101, 200, {33, 66, 67, 133}},
        {"a screen of one pel", 1, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        constexpr unsigned Seed = 21;
        // Four values for the speeds and a fifth to show where the generator must stand
        // afterwards.
        const std::vector<int> values = drawn(Seed, 5);
        seedRandom(Seed);
        const LinesState state = startLines(c.width, c.height);
        EXPECT_EQ(state.motion.at, c.at);
        // In the order x1, y1, x2, y2; each velocity its speed, upward.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(state.motion.speed[i], linesSpeed(values[i])) << i;
            EXPECT_EQ(state.motion.velocity[i], state.motion.speed[i]) << i;
        }
        EXPECT_EQ(state.colour, 0);
        EXPECT_EQ(randomValue(), values[4]);  // four values taken, no more
    }
}

TEST(SaverAnimations, LinesColourCounterRunsThroughThePaletteAndStartsAgainAtZero) {
    const std::pair<int, int> next[] = {{0, 1}, {1, 2}, {55, 56}, {110, 111}, {111, 0}};
    for (const auto& [colour, after] : next) EXPECT_EQ(nextLinesColour(colour), after) << colour;
}

TEST(SaverAnimations, LinesStepDrawsWhereTheEndPointsStandThenMovesThem) {
    // A screen of 100 x 50 on a deep-colour display: the line takes the
    // counter's palette entry and the generator is not drawn from.
    struct Case {
        const char* shows;
        LinesState before;
        LinesLine line;
        LinesState after;
    };
    // Each state lists the positions, the speeds and the velocities, then the colour counter; the
    // line lists its two end points and its colour. In the third case 98 + 3 passes the width and
    // stops at 100 with velocity -3, while 1 - 2 falls below 0 and stops there with velocity 2.
    const Case cases[] = {
        {"a line in entry 0, then each coordinate on by its velocity",
         {{{10, 20, 30, 40}, {1, 2, 3, 4}, {1, -2, 3, -4}}, 0},
         {10, 20, 30, 40, 0},
         {{{11, 18, 33, 36}, {1, 2, 3, 4}, {1, -2, 3, -4}}, 1}},
        {"the last entry, 111, and the counter back to 0",
         {{{50, 25, 50, 25}, {4, 4, 4, 4}, {4, 4, -4, -4}}, 111},
         {50, 25, 50, 25, 111},
         {{{54, 29, 46, 21}, {4, 4, 4, 4}, {4, 4, -4, -4}}, 0}},
        {"drawn where it stood before the bounce at the right and bottom edges",
         {{{98, 1, 99, 2}, {3, 2, 2, 1}, {3, -2, 2, -1}}, 7},
         {98, 1, 99, 2, 7},
         {{{100, 0, 100, 1}, {3, 2, 2, 1}, {-3, 2, -2, -1}}, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        seedRandom(4);
        // Looks at the first value for this seed and then seeds again. If the step took a value,
        // the draw at the end of the loop would give the second value instead of this one.
        const int first = randomValue();
        seedRandom(4);
        LinesState state = c.before;
        EXPECT_EQ(stepLines(state, 100, 50, true), c.line);
        EXPECT_EQ(state.motion.at, c.after.motion.at);
        EXPECT_EQ(state.motion.velocity, c.after.motion.velocity);
        EXPECT_EQ(state.motion.speed, c.after.motion.speed);
        EXPECT_EQ(state.colour, c.after.colour);
        EXPECT_EQ(randomValue(), first);
    }
}

TEST(SaverAnimations, LinesWithoutDeepColourDrawOneValueForEveryLineAndStillCount) {
    // Black included: entry 0 for a value that leaves 0 by 16.
    for (const unsigned seed : {1u, 2u, 3u, 9u}) {
        SCOPED_TRACE(seed);
        const std::vector<int> values = drawn(seed, 2);
        seedRandom(seed);
        // The counter starts on its last entry, so its return to 0 shows that it counts even
        // though the colour comes from the generator.
        LinesState state{{{10, 10, 20, 20}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 111};
        const LinesLine line = stepLines(state, 100, 50, false);
        EXPECT_EQ(line.colour, BasicColours[static_cast<std::size_t>(values[0] % 16)]);
        EXPECT_EQ(state.colour, 0);
        EXPECT_EQ(randomValue(), values[1]);
    }
}

// Each run makes a new animation, so the counter has to outlive the object. The 140 fills of a
// pass exceed the 112 entries, which takes the sequence past the wrap as well as from one run into
// the next.
TEST(SaverAnimations, BlinkGoesOnFromWhereTheLastRunStopped) {
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "the palette's 112 entries" : "the basic colours, seven times a cycle");
        std::vector<std::uint32_t> cycle;
        for (int c = 0; c < 112; ++c)
            cycle.push_back(deep ? paletteRgb(c) : standardColourRgb(BasicColours[static_cast<std::size_t>(c % 16)]));
        // Two runs of 70 fills, together past the end of the cycle.
        std::vector<std::uint32_t> seen;
        for (int run = 0; run < 2; ++run) {
            Canvas canvas(40, 30, deep);
            auto blink = make(4);
            SaverContext context = contextFor(canvas);
            blink->start(canvas, context);
            for (int fill = 0; fill < 70; ++fill) {
                EXPECT_EQ(blink->step(canvas), BlinkStep);
                // Two opposite corners stand for the whole canvas, as a fill gives every pel one
                // colour.
                EXPECT_EQ(canvas.rgbAt(0, 0), canvas.rgbAt(39, 29));
                seen.push_back(canvas.rgbAt(0, 0));
            }
            blink->end();
        }
        // Wherever an earlier run left the counter, the fills follow the
        // cycle without a break.
        bool follows = false;
        // Tries each of the 112 starting places until one fits all the fills. From 100, for
        // example, fill 12 is compared with entry 0. The start cannot be fixed in advance, because
        // the first pass already moves the counter on for the second.
        for (std::size_t from = 0; from < cycle.size() && !follows; ++from) {
            follows = true;
            for (std::size_t k = 0; k < seen.size() && follows; ++k) follows = seen[k] == cycle[(from + k) % 112];
        }
        EXPECT_TRUE(follows);
    }
}

TEST(SaverAnimations, SettingsAreClampedIntoTheirRanges) {
    // The entry is built here and handed over directly, so it need not be registered, and its
    // empty maker is not called. Each setting names a member of Settings with its lowest and
    // highest value; the two members differ in width.
    const AnimationEntry entry{
        .number = 5,
        .label = "Worms",
        .settings = {{&Settings::wormCount, 1, 300}, {&Settings::wormThickLines, 0, 1}},
        .make = {},
    };
    struct Case {
        const char* shows;
        std::uint16_t count;
        std::uint32_t thick;
        std::uint16_t countAfter;
        std::uint32_t thickAfter;
    };
    // The values are unsigned, so the largest must clamp to the upper limit: 0xFFFFFFFF read as a
    // signed number would be -1 and end at 0 instead of 1.
    const Case cases[] = {
        {"within the ranges", 150, 1, 150, 1},
        {"below", 0, 0, 1, 0},
        {"above", 65535, 0xFFFFFFFF, 300, 1},
        {"the limits themselves", 300, 0, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Settings settings;
        settings.wormCount = c.count;
        settings.wormThickLines = c.thick;
        settings.swarmCount = 9999;  // not read by this entry: left alone
        const Settings clamped = clampedSaverSettings(settings, entry);
        EXPECT_EQ(clamped.wormCount, c.countAfter);
        EXPECT_EQ(clamped.wormThickLines, c.thickAfter);
        EXPECT_EQ(clamped.swarmCount, 9999);
        // The clamping works on a copy, and the caller's settings keep the values they had.
        EXPECT_EQ(settings.wormCount, c.count);
    }
}

}  // namespace
}  // namespace quillo
