// The Swarm saver on an off-screen canvas with a seeded generator: its start,
// headings kept in range, the leader on its ellipse, the hunters' direction
// and colours, one dash per member, the picture, hunted counts beyond the
// room for them, and the box when there is no memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/random.h"
#include "resources/swarm_bitmaps.h"
#include "saver/canvas.h"
#include "saver/palette.h"
#include "saver/run_block.h"
#include "saver/step_rates.h"
#include "saver/swarm_saver.h"
#include "tests/unit/run_block_fixture.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

// A seed whose first three values choose multiColour and pictureMode as
// asked (the first value is the single colour).
unsigned seedFor(bool multiColour, bool pictureMode, unsigned from = 1) {
    // There is no upper limit: the search ends at the first seed from `from` upwards that fits, so
    // a pair of choices no seed gives would loop for ever. The same arguments give the same seed,
    // which keeps each test repeatable.
    for (unsigned seed = from;; ++seed) {
        const std::vector<int> v = drawn(seed, 3);
        // Values of 0 to 49 in the last two digits mean many colours, 0 to 19 the picture: a
        // second value of 149 gives 49 and so true, a third of 120 gives 20 and so false.
        if ((v[1] % 100 < 50) == multiColour && (v[2] % 100 < 20) == pictureMode) return seed;
    }
}

// The defaults make 45 + 3 = 48 members. The memory test at the end counts on this sum for the
// size it expects, so a change here changes that number too.
struct SwarmSetup {
    int hunters = 45;
    int hunted = 3;
    int speed = 3;
    bool colourChange = false;
    bool thick = false;
};

// Size and colour depth are read from the canvas, so it has to be built first. What is not set
// here keeps its initial value; the memory test adds the language and the error callback itself.
SaverContext contextFor(const Canvas& canvas, const SwarmSetup& setup) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    // The settings are 16 bits wide, so a count above 65535 would wrap round here; the largest one
    // used, 60000, still fits.
    context.settings.swarmCount = static_cast<std::uint16_t>(setup.hunters);
    context.settings.swarmHunted = static_cast<std::uint16_t>(setup.hunted);
    context.settings.swarmSpeed = static_cast<std::uint16_t>(setup.speed);
    context.settings.swarmColorChange = setup.colourChange ? 1 : 0;
    context.settings.swarmThickLines = setup.thick ? 1 : 0;
    return context;
}

TEST(SwarmSaver, StartsWithItsChoicesInOrderAndTheMembersPlaced) {
    constexpr int W = 800, H = 600;
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "picture" : "no picture");
        const unsigned seed = seedFor(true, picture);
        // Three choices, then an x and a y for each placed member. The values are drawn before the
        // generator is seeded again below, so that start() meets the same sequence from its first
        // value.
        const std::vector<int> v = drawn(seed, 3 + 2 * 6);
        seedRandom(seed);
        Canvas canvas(W, H, true);
        // A white canvas makes the two black corners below proof that start() clears the screen.
        canvas.fillAll(ClrWhite);
        SaverContext context = contextFor(canvas, {.hunters = 4, .hunted = 2});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        EXPECT_EQ(canvas.rgbAt(0, 0), 0u);
        EXPECT_EQ(canvas.rgbAt(W - 1, H - 1), 0u);
        // The single colour lies between 20 and 99: a drawn 165 leaves 5 and gives 25.
        EXPECT_EQ(swarm.look().singleColour, v[0] % 80 + 20);
        EXPECT_TRUE(swarm.look().multiColour);
        EXPECT_EQ(swarm.look().pictureMode, picture);
        ASSERT_EQ(swarm.members().size(), 6u);
        const SwarmMember& first = swarm.members()[0];
        EXPECT_EQ(first.x, W / 2);
        EXPECT_EQ(first.y, H / 2);
        // Compared exactly: the saver works with pi cut to 3.14159, and a fuller pi would fail
        // here and in the range check of the headings.
        EXPECT_EQ(first.heading, 3.14159);
        for (std::size_t k = 1; k < 6; ++k) {
            SCOPED_TRACE(k);
            const SwarmMember& m = swarm.members()[k];
            if (picture && k == 1) {
                // On top of the leader's ellipse, heading right along it.
                EXPECT_EQ(m.x, W / 2);
                // The ellipse's centre height of 95 plus its half-axis of 40 up, whatever the
                // height of the screen.
                EXPECT_EQ(m.y, 135);
                EXPECT_EQ(m.heading, 1.570795);
            } else {
                // Member 0 uses up no drawn value, hence k - 1: member 1 has values 3 and 4,
                // member 2 values 5 and 6. With the picture, member 2 still starts at value 5, so
                // the two values of member 1 must be drawn although its place does not come from
                // them.
                EXPECT_EQ(m.x, v[3 + 2 * (k - 1)] % W);
                EXPECT_EQ(m.y, v[4 + 2 * (k - 1)] % H);
                EXPECT_EQ(m.heading, 0);
            }
        }
        swarm.end();
    }
    // Without deep colour the single colour is a basic colour, never black.
    seedRandom(9);
    const int first = drawn(9, 1)[0];
    seedRandom(9);
    Canvas canvas(W, H, false);
    SaverContext context = contextFor(canvas, {});
    SwarmSaver swarm;
    swarm.start(canvas, context);
    // The index runs from 1 to 15 and so misses entry 0: a drawn 29 gives 15, a drawn 30 gives 1.
    EXPECT_EQ(swarm.look().singleColour, BasicColours[static_cast<std::size_t>(1 + first % 15)]);
    swarm.end();
}

TEST(SwarmSaver, HeadingsStayInRangeAfterEveryFrame) {
    struct Case {
        bool picture;
        int speed;
    };
    // With the picture, the leader advances speed * 0.04 radians a frame: at speed 25 a whole
    // radian, passing pi about every six frames, at speed 1 a round in some 157 frames, so that
    // 800 frames hold about five.
    const Case cases[] = {{false, 3}, {true, 3}, {false, 25}, {true, 25}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture ? "picture" : "no picture") + " speed " + std::to_string(c.speed));
        seedRandom(seedFor(false, c.picture));
        Canvas canvas(640, 480, true);
        SaverContext context = contextFor(canvas, {.hunters = 30, .hunted = 4, .speed = c.speed});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        // The range is checked after each step and not just at the end, since a heading out of
        // range in one frame could be back in range in the next.
        for (int frame = 0; frame < 800; ++frame) {
            swarm.step(canvas);
            for (const SwarmMember& m : swarm.members())
                ASSERT_TRUE(m.heading >= -3.14159 && m.heading <= 3.14159) << frame << " " << m.heading;
        }
        swarm.end();
    }
}

TEST(SwarmSaver, TheLeaderNeverLeavesItsEllipse) {
    // The odd width matters: W / 2 is a whole-number division giving 500, and a centre at 500.5
    // would miss the tolerance of the check on x.
    constexpr int W = 1001, H = 700;
    for (const int speed : {1, 3, 25}) {
        SCOPED_TRACE(speed);
        seedRandom(seedFor(false, true));
        Canvas canvas(W, H, true);
        SaverContext context = contextFor(canvas, {.hunters = 20, .hunted = 2, .speed = speed});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        for (int frame = 1; frame <= 600; ++frame) {
            swarm.step(canvas);
            const SwarmMember& leader = swarm.members()[0];
            // Half-axes 100 across and 40 up and down about (W / 2, 95).
            const double across = (leader.x - W / 2) / 100.0, up = (leader.y - 95) / 40.0;
            // On the ellipse the squares of the scaled distances add up to 1. At speed 25 the
            // first frame has x = 500 + 100 * sin(1.0) = 584.147, so across is 0.841 and up must
            // be 0.540 or -0.540.
            ASSERT_NEAR(across * across + up * up, 1.0, 1e-9) << frame;
            // Clockwise, a step of speed * 0.04 a frame.
            ASSERT_NEAR(leader.x, std::sin(frame * speed * 0.04) * 100.0 + W / 2, 1e-6) << frame;
        }
        swarm.end();
    }
}

// Headings count from straight up and grow to the right, so a heading h moves along (sin h, cos
// h). A target at the same height gives 0 on either side, not a quarter turn.
TEST(SwarmSaver, TheDirectionPointsAtTheTargetAndStraightUpWhenLevel) {
    struct Case {
        const char* shows;
        double x, y;
        PelPoint target;
        double direction;
    };
    // For the last case the angle is 3.14159 + 0.785398 = 3.926988, beyond the range, and a full
    // turn less leaves -2.356192. The full turn is 2 * 3.14159 as well; with a longer pi the
    // tolerance of 1e-12 would not hold.
    const Case cases[] = {
        {"level, target to the right", 100, 50, {300, 50}, 0.0},
        {"level, target to the left", 100, 50, {10, 50}, 0.0},
        {"level, on the target itself", 100, 50, {100, 50}, 0.0},
        {"straight above", 100, 50, {100, 80}, 0.0},
        {"straight below", 100, 50, {100, 20}, 3.14159},
        {"up and to the right", 100, 50, {110, 60}, std::atan(1.0)},
        {"up and to the left", 100, 50, {90, 60}, -std::atan(1.0)},
        {"down and to the right", 100, 50, {110, 40}, 3.14159 - std::atan(1.0)},
        {"down and to the left: past pi, turned back", 100, 50, {90, 40}, 3.14159 + std::atan(1.0) - 6.28318},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_NEAR(swarmDirection(c.x, c.y, c.target), c.direction, 1e-12);
    }
}

// The result is an index into the hunted list. Distances are compared with the best one so far cut
// to a whole number, so the order of the list can decide: (9, 2) at 9.22 beats a kept 10, (10, 2)
// at 10.198 does not.
TEST(SwarmSaver, AHunterSteersForTheNearestHuntedByWholePels) {
    struct Case {
        const char* shows;
        std::vector<PelPoint> hunted;
        int target;
    };
    // The hunter stands at (0, 0).
    const Case cases[] = {
        {"the only one", {{30, 40}}, 0},
        {"a nearer later one wins", {{30, 40}, {6, 8}}, 1},
        {"an earlier one stays on equal terms", {{6, 8}, {8, 6}}, 0},
        // 10.77 is kept as 10, so 10.2 is not nearer; a real minimum would
        // take the second.
        {"a later one only a fraction nearer does not", {{10, 4}, {10, 2}}, 0},
        {"a later one a whole pel nearer does", {{10, 4}, {9, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(nearestHunted(0.0, 0.0, c.hunted), c.target);
    }
}

TEST(SwarmSaver, AHuntedAtAMarginStandsOnItAndLeavesStraightUpOrDown) {
    constexpr int W = 400, H = 300;
    struct Case {
        const char* shows;
        double x, y;
        double atX, atY;
    };
    // The margin is 60 pels on each side, so the limits are 60 and 400 - 60 = 340 across, 60 and
    // 300 - 60 = 240 up. In the corner both coordinates are moved.
    const Case cases[] = {
        {"left", 20.5, 150, 60, 150},  {"bottom", 200, -3, 200, 60},
        {"right", 399, 150, 340, 150}, {"top", 200, 250.5, 200, 240},
        {"a corner", 10, 290, 60, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::set<double> headings;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            seedRandom(seed);
            // The starting heading of 1.0 is neither of the two allowed results, so a member whose
            // heading was left alone would show up in the set.
            SwarmMember m{c.x, c.y, 0, 0, 1.0, 1.0};
            wanderHunted(m, W, H);
            EXPECT_EQ(m.x, c.atX);
            EXPECT_EQ(m.y, c.atY);
            headings.insert(m.heading);
        }
        // Equality asks for both directions to occur within the 40 seeds and for no third one.
        EXPECT_EQ(headings, (std::set<double>{0.0, 3.14159}));
    }
    // In open space it only turns by an eighth of a radian or not at all,
    // save for the one chance in 230.
    std::set<double> turns;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        seedRandom(seed);
        SwarmMember m{200, 150, 0, 0, 1.0, 1.0};
        wanderHunted(m, W, H);
        turns.insert(m.heading);
    }
    // The three common turns must each turn up. They are exact binary fractions, so they can be
    // looked up without a tolerance. The rare straight up or down is only permitted below, since
    // 200 seeds need not bring a chance of one in 230.
    EXPECT_TRUE(turns.count(0.875) && turns.count(1.0) && turns.count(1.125));
    for (double h : turns) EXPECT_TRUE(h == 0.875 || h == 1.0 || h == 1.125 || h == 0.0 || h == 3.14159) << h;
}

// The colour of member k's dash after a frame: the first pel of the dash.
std::uint32_t dashColour(const Canvas& canvas, const SwarmMember& m) {
    // After a step, prevX and prevY are where the dash just drawn begins. The pel has this
    // member's colour only as long as no dash drawn later covers it.
    return canvas.rgbAt(static_cast<int>(m.prevX), static_cast<int>(m.prevY));
}

TEST(SwarmSaver, MultiColourHuntersTakeEveryTenthPaletteIndexByTheirNumber) {
    // The wide canvas gives dashes of ten pels room to lie apart, as one crossing the first pel of
    // another would give the wrong colour.
    constexpr int W = 1500, H = 1500;
    seedRandom(seedFor(true, false));
    Canvas canvas(W, H, true);
    // Twelve hunters take the rule past its wrap: member 1 has index 20, member 9 has 100, member
    // 10 is back at 10 and member 12 has 30.
    SaverContext context = contextFor(canvas, {.hunters = 12, .hunted = 1});
    SwarmSaver swarm;
    swarm.start(canvas, context);
    swarm.step(canvas);
    EXPECT_EQ(dashColour(canvas, swarm.members()[0]), 0xFFFFFFu);  // the hunted: white
    for (std::size_t k = 1; k < swarm.members().size(); ++k)
        EXPECT_EQ(dashColour(canvas, swarm.members()[k]), paletteRgb(static_cast<int>(k % 10 * 10 + 10))) << k;
    swarm.end();
}

TEST(SwarmSaver, ChangingColourHuntersShareOneCounterThatGoesOnAcrossRuns) {
    // The last member is drawn last: nothing covers its dash in the frame.
    constexpr int Frames = 130;
    // Both runs add to the one list, so the check below also covers the step from the last frame
    // of the first run to the first frame of the second.
    std::vector<std::uint32_t> seen;
    for (int run = 0; run < 2; ++run) {
        seedRandom(seedFor(false, false));
        Canvas canvas(1200, 1200, true);
        SaverContext context = contextFor(canvas, {.hunters = 3, .hunted = 1, .colourChange = true});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        for (int frame = 0; frame < Frames; ++frame) {
            swarm.step(canvas);
            seen.push_back(dashColour(canvas, swarm.members().back()));
            // All hunters in the one colour.
            for (std::size_t k = 1; k < swarm.members().size(); ++k)
                EXPECT_EQ(dashColour(canvas, swarm.members()[k]), seen.back()) << k;
        }
        swarm.end();
    }
    // From wherever earlier runs left it: up by one, after 100 on at 10,
    // without a break between the runs.
    const auto follows = [&](int from) {
        int index = from;
        for (const std::uint32_t colour : seen) {
            if (paletteRgb(index) != colour) return false;
            index = index == 100 ? 10 : index + 1;
        }
        return true;
    };
    // Zero means that no start has fitted, as the starts tried begin at 1. Those from 1 to 9 can
    // occur only before the first wrap.
    int from = 0;
    for (int start = 1; start <= 100 && from == 0; ++start)
        if (follows(start)) from = start;
    EXPECT_GE(from, 1);
}

TEST(SwarmSaver, EveryMemberShowsOneDashTheLastFramesAreErased) {
    constexpr int W = 300, H = 240;
    for (const bool thick : {false, true}) {
        SCOPED_TRACE(thick ? "thick" : "thin");
        seedRandom(seedFor(false, false));
        Canvas canvas(W, H, true);
        SaverContext context = contextFor(canvas, {.hunters = 25, .hunted = 3, .thick = thick});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        for (int frame = 0; frame < 60; ++frame) {
            swarm.step(canvas);
            // Every lit pel is on a dash of this frame.
            Canvas dashes(W, H, true);
            for (const SwarmMember& m : swarm.members()) {
                // The start is cut to whole pels before the length is added, and the order counts:
                // from 100.7 with a sine of 0.75 the dash ends at 107, while adding first would
                // give 108.
                const int a = static_cast<int>(m.prevX), b = static_cast<int>(m.prevY);
                dashes.line(a, b, static_cast<int>(a + 10 * std::sin(m.prevHeading)),
                            static_cast<int>(b + 10 * std::cos(m.prevHeading)), ClrWhite, thick ? 2 : 1);
            }
            const std::vector<std::uint32_t> lit = canvas.readBlock({0, 0, W, H});
            const std::vector<std::uint32_t> onDashes = dashes.readBlock({0, 0, W, H});
            // A lit pel off this frame's dashes fails, which is how a dash left over from the
            // frame before shows itself.
            for (std::size_t i = 0; i < lit.size(); ++i)
                if (lit[i] != 0) { ASSERT_NE(onDashes[i], 0u) << frame << ": " << i % W << "," << i / W; }
        }
        swarm.end();
    }
}

TEST(SwarmSaver, ThePicturesSizesAndColours) {
    struct Case {
        int id;
        int width, height;
        std::set<std::uint32_t> colours;
    };
    const Case cases[] = {
        {125, 32, 14, {0x000000, 0x800000}},
        {126, 32, 32, {0x000000, 0x808080}},
        {127, 32, 32, {0x000000, 0x808080}},
        {128, 32, 32, {0x000000, 0x808080}},
    };
    // Equal pictures would fall together in the set, so its size tells whether the phases differ.
    std::set<std::vector<std::uint32_t>> phases;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PixelArt* art = swarmBitmap(c.id);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->width, c.width);
        EXPECT_EQ(art->height, c.height);
        ASSERT_EQ(art->rows.size(), static_cast<std::size_t>(c.height));
        for (const char* row : art->rows) {
            ASSERT_EQ(std::string(row).size(), static_cast<std::size_t>(c.width)) << row;
            for (const char* p = row; *p != '\0'; ++p) EXPECT_GE(sixteenColourIndex(*p), 0) << *p;
        }
        const std::vector<std::uint32_t> pels = pixelArtRgb(*art);
        ASSERT_EQ(pels.size(), static_cast<std::size_t>(c.width * c.height));
        EXPECT_EQ(std::set<std::uint32_t>(pels.begin(), pels.end()), c.colours);
        // Rows from the bottom: the corners of the top row are black; the
        // heap stands on its whole bottom row, the fumes rise from theirs.
        EXPECT_EQ(pels[static_cast<std::size_t>((c.height - 1) * c.width)], 0u);
        EXPECT_EQ(pels.back(), 0u);
        int bottomLit = 0;
        for (int x = 0; x < c.width; ++x) bottomLit += pels[static_cast<std::size_t>(x)] != 0 ? 1 : 0;
        if (c.id == 125)
            EXPECT_EQ(bottomLit, 32);
        else
            EXPECT_GT(bottomLit, 0);
        if (c.id != 125) phases.insert(pels);
    }
    EXPECT_EQ(phases.size(), 3u);  // three different phases
    // The numbers just below and just above the four pictures give no picture.
    EXPECT_EQ(swarmBitmap(124), nullptr);
    EXPECT_EQ(swarmBitmap(129), nullptr);
    EXPECT_EQ(sixteenColourRgb(sixteenColourIndex('r')), 0x800000u);
    EXPECT_EQ(sixteenColourRgb(sixteenColourIndex('d')), 0x808080u);
}

TEST(SwarmSaver, ThePictureStandsAtTheBottomCentreTheFumesChangingEveryTenFrames) {
    constexpr int W = 1200, H = 900;
    seedRandom(seedFor(false, true));
    Canvas canvas(W, H, true);
    SaverContext context = contextFor(canvas, {.hunters = 2, .hunted = 1});
    SwarmSaver swarm;
    swarm.start(canvas, context);
    // The heap fills rows 0 to 13 and the fumes rows 15 to 46, in the 32 columns about the centre.
    // The leader's ellipse comes no lower than 95 - 40 = 55, so its path stays above both.
    const auto block = [&](int y, int height) { return canvas.readBlock({W / 2 - 16, y, 32, height}); };
    const auto art = [](int id) { return pixelArtRgb(*swarmBitmap(id)); };
    const std::vector<std::uint32_t> black(32 * 32, 0);
    for (int frame = 1; frame <= 4; ++frame) swarm.step(canvas);
    EXPECT_EQ(block(0, 14), std::vector<std::uint32_t>(32 * 14, 0));
    swarm.step(canvas);  // the fifth: the heap
    EXPECT_EQ(block(0, 14), art(125));
    EXPECT_EQ(block(15, 32), black);
    const int fumes[] = {126, 127, 128};
    // Counted in steps since start(), the heap comes at 5 and the phases at 15, 25 and 35. The
    // heap follows at 36 and the first phase at 46, a round of 31 steps.
    for (int phase = 0; phase < 3; ++phase) {
        for (int frame = 0; frame < 10; ++frame) swarm.step(canvas);
        SCOPED_TRACE(fumes[phase]);
        EXPECT_EQ(block(15, 32), art(fumes[phase]));
    }
    // The counter goes on from 0 after 30: the heap again on the next frame,
    // the first phase after ten more.
    canvas.fill({W / 2 - 16, 0, 32, 14}, ClrBlack);
    swarm.step(canvas);
    EXPECT_EQ(block(0, 14), art(125));
    for (int frame = 0; frame < 10; ++frame) swarm.step(canvas);
    EXPECT_EQ(block(15, 32), art(126));
    swarm.end();
}

TEST(SwarmSaver, MoreHuntedThanTheirRoomPassedUnclampedWriteNothingBeyondIt) {
    for (const int hunted : {10, 60000}) {
        SCOPED_TRACE(hunted);
        seedRandom(seedFor(false, false));
        Canvas canvas(640, 480, true);
        SaverContext context = contextFor(canvas, {.hunters = 45, .hunted = hunted});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        for (int frame = 0; frame < 20; ++frame) swarm.step(canvas);
        // The hunted are held to 9 and the hunters are not reduced: 10 is the first count beyond
        // the limit, 60000 one far beyond it, and both end at 54 members.
        EXPECT_EQ(swarm.members().size(), 45u + 9u);
        swarm.end();
    }
}

using SwarmWithoutMemory = RunBlockAllocationTest;

TEST_F(SwarmWithoutMemory, TheBoxComesOnceInTheUsersLanguageAndTheScreenStaysBlack) {
    // The block the run asks for: 48 bytes a member.
    setRunBlockAllocation(record);
    {
        Canvas canvas(50, 40, true);
        SaverContext context = contextFor(canvas, {.hunters = 300, .hunted = 9});
        SwarmSaver swarm;
        swarm.start(canvas, context);
        // 300 hunters and 9 hunted make 309 members, and 309 * 48 = 14832.
        EXPECT_EQ(asked, 14832u);
        swarm.end();
    }
    setRunBlockAllocation(fail);
    struct Case {
        int language;
        std::string title, text;
    };
    const Case cases[] = {
        {0, "FEHLER", "Nicht genug Speicher für Swarm-Saver!"},
        {1, "ERROR", "Not enough memory for Swarm-Saver!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // In a run with the picture, too: nothing of it is drawn.
        seedRandom(seedFor(false, true));
        Canvas canvas(50, 40, true);
        // White again, so that the black screen checked at the end must come from the saver even
        // though its start fails.
        canvas.fillAll(ClrWhite);
        SaverContext context = contextFor(canvas, {});
        context.language = c.language;
        std::vector<std::pair<std::string, std::string>> boxes;
        // The callback is handed each text in all its languages and picks the one of the case. It
        // keeps a reference to `boxes`, which therefore has to outlive the run.
        context.showError = [&](const Text& title, const Text& text) {
            boxes.emplace_back(pick(title, c.language), pick(text, c.language));
        };
        SwarmSaver swarm;
        swarm.start(canvas, context);
        // Twelve steps go well past the fifth, at which a running saver draws the heap, and each
        // must report the failed start again without a second box.
        for (int frame = 0; frame < 12; ++frame) EXPECT_EQ(swarm.step(canvas), StartFailedStep);
        swarm.end();
        EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{{c.title, c.text}}));
        // The default setup's 48 members at 48 bytes each: 2304 bytes were asked for before the
        // failure.
        EXPECT_EQ(asked, 48u * 48u);
        EXPECT_TRUE(swarm.members().empty());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) ASSERT_EQ(canvas.rgbAt(x, y), 0u) << x << "," << y;
    }
}

}  // namespace
}  // namespace quillo
