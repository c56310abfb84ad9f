// Eyes on an off-screen canvas with a seeded generator: where the pairs
// start and how fast, the bounce, where the pupils look, the pause after
// each round, and counts outside the setup's range.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/eyes_saver.h"
#include "saver/palette.h"
#include "saver/saver_choice.h"

namespace quillo {
namespace {

using std::chrono::milliseconds;
using std::chrono::microseconds;

constexpr std::uint32_t White = 0xFFFFFF;

// Takes size and colour depth from the canvas itself, so that the pairs are placed on the surface
// they are drawn to. The count is stored unclamped in 16 bits, which lets a test pass values the
// setup would not.
SaverContext contextFor(const Canvas& canvas, int eyesCount) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    context.settings.eyesCount = static_cast<std::uint16_t>(eyesCount);
    return context;
}

// The entry is checked with ASSERT because the following lines dereference it. The counts lie on
// both sides of each limit, and 65535 is the largest the 16-bit setting can hold.
TEST(EyesSaver, IsRegisteredWithItsCountClampedIntoTwoToTen) {
    const AnimationEntry* entry = findAnimation(9);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->label), "Eyes");
    EXPECT_EQ(entry->surface, SaverSurface::Window);
    for (const auto& [count, clamped] : std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {7, 7}, {10, 10}, {11, 10}, {65535, 10}}) {
        Settings settings;
        settings.eyesCount = static_cast<std::uint16_t>(count);
        EXPECT_EQ(clampedSaverSettings(settings, *entry).eyesCount, clamped) << count;
    }
}

TEST(EyesSaver, PairsStartFromFourDrawsEachAndNeverStandStill) {
    constexpr int W = 1920, H = 1080;
    // x, y, dx, dy of each pair in turn.
    seedRandom(5);
    // Ten pairs take four draws each. The values are drawn in advance, and seeding with 5 again
    // makes placeEyes receive the same 40, so the order of its draws can be checked: pair 2, for
    // example, uses values 8 to 11.
    std::vector<int> values(40);
    for (int& v : values) v = randomValue();
    seedRandom(5);
    const EyesState state = placeEyes(10, W, H);
    ASSERT_EQ(state.count, 10);
    const auto speed = [](int value) { return value % 8 - 4 != 0 ? value % 8 - 4 : -4; };
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // On this screen x starts between 30 and 1889 and y between 50 and 1029. Both ranges lie
        // inside the limits where a pair turns, 20 to 1900 and 30 to 1050, so no pair starts
        // beyond an edge.
        EXPECT_EQ(state.pairs[i].x, values[4 * i] % (W - 60) + 30);
        EXPECT_EQ(state.pairs[i].y, values[4 * i + 1] % (H - 100) + 50);
        EXPECT_EQ(state.pairs[i].dx, speed(values[4 * i + 2]));
        EXPECT_EQ(state.pairs[i].dy, speed(values[4 * i + 3]));
    }

    // Over many starts: -4..3 without 0, and -4 twice as often as any other.
    std::map<int, int> seen;
    // A thousand starts of ten pairs with two speeds each give 20000 speeds. The remainders 0 and
    // 4 both lead to -4, so about 5000 are expected for it and about 2500 for each other speed;
    // the bounds 1.8 and 2.2 leave room for chance around the ratio of 2.
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        seedRandom(seed);
        const EyesState more = placeEyes(10, W, H);
        for (const EyePair& pair : more.pairs) {
            ++seen[pair.dx];
            ++seen[pair.dy];
        }
    }
    EXPECT_EQ(seen.count(0), 0u);
    EXPECT_EQ(seen.begin()->first, -4);
    EXPECT_EQ(seen.rbegin()->first, 3);
    // Seven values remain: -4 to -1 and 1 to 3.
    EXPECT_EQ(seen.size(), 7u);
    for (const auto& [value, times] : seen) {
        if (value == -4) continue;
        const double ratio = double(seen[-4]) / times;
        EXPECT_GT(ratio, 1.8) << value;
        EXPECT_LT(ratio, 2.2) << value;
    }
}

// The remainder 4 would give a speed of 0 and is replaced by -4: 12 leaves 4 and so becomes -4,
// while 32767 leaves 7 and becomes 3.
TEST(EyesSaver, ASpeedIsTheDrawnValueByEightLessFourAndMinusFourForZero) {
    const std::pair<int, int> speeds[] = {{0, -4}, {1, -3}, {2, -2}, {3, -1}, {4, -4}, {5, 1},
                                          {6, 2},  {7, 3},  {8, -4}, {12, -4}, {32767, 3}};
    for (const auto& [value, speed] : speeds) EXPECT_EQ(eyeSpeed(value), speed) << value;
}

TEST(EyesSaver, APairOvershootingAnEdgeStandsOnItsLimitAndTurns) {
    // A screen of 200 x 100: x turns at 20 and 180, y at 30 and 70.
    struct Case {
        const char* shows;
        EyePair before;
        EyePair after;
    };
    // The limits lie 20 from the sides and 30 from top and bottom, and y grows upward. From 22
    // with speed -4 a pair would reach 18, so it is set to 20 and its speed becomes 4. From 23
    // with -3 it lands on 20 exactly and keeps its direction; it turns only when a later move
    // would go past. Each axis is handled by itself, so a corner turns both.
    const Case cases[] = {
        {"past the left limit", {22, 50, -4, 1}, {20, 51, 4, 1}},
        {"onto the left limit itself, no turn", {23, 50, -3, 1}, {20, 51, -3, 1}},
        {"past the bottom limit", {100, 31, 2, -3}, {102, 30, 2, 3}},
        {"past the right limit", {178, 50, 3, -1}, {180, 49, -3, -1}},
        {"onto the right limit itself", {177, 50, 3, -1}, {180, 49, 3, -1}},
        {"past the top limit", {100, 68, -2, 3}, {98, 70, -2, -3}},
        {"past a corner: both turn", {21, 69, -4, 2}, {20, 70, 4, -2}},
        {"free", {100, 50, -1, -2}, {99, 48, -1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EyePair pair = c.before;
        moveEyePair(pair, 200, 100);
        EXPECT_EQ(pair.x, c.after.x);
        EXPECT_EQ(pair.y, c.after.y);
        EXPECT_EQ(pair.dx, c.after.dx);
        EXPECT_EQ(pair.dy, c.after.dy);
    }
}

TEST(EyesSaver, PupilsTurnTowardTheNextPairInCoarseJumps) {
    // The pair at (500, 500); its eyes are centred at 492 and 508.
    struct Case {
        const char* shows;
        int nextX, nextY;
        PupilCentres pupils;
    };
    // The numbers fit a path reaching 7 sideways and 10 up or down from the eye's centre. For a
    // quotient of 2 the sideways part is 7 * 0.894 = 6.26 and the upward part 10 * 0.447 = 4.47,
    // which gives 498 and 504. The fraction is cut from the finished coordinate, not from the
    // offset: to the left, 492 - 6.26 = 485.74 becomes 485, where cutting the offset first would
    // give 486.
    const Case cases[] = {
        {"100 right and 50 higher: q = 2, about 6 right and 4 up", 600, 550, {498, 504, 514, 504}},
        {"level: straight up", 300, 500, {492, 510, 508, 510}},
        {"higher more than sideways: q = 0, straight up", 530, 600, {492, 510, 508, 510}},
        {"lower more than sideways: straight down", 470, 400, {492, 490, 508, 490}},
        {"100 left and 50 higher: q = -2", 400, 550, {485, 504, 501, 504}},
        {"150 right and 100 lower: q = -1.5 cut toward zero to -1", 650, 400, {496, 492, 512, 492}},
        {"100 left and 50 lower: q = 2 and a half turn", 400, 450, {485, 495, 501, 495}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const PupilCentres p = pupilCentres({500, 500, 1, 1}, {c.nextX, c.nextY, 1, 1});
        EXPECT_EQ(p.leftX, c.pupils.leftX);
        EXPECT_EQ(p.leftY, c.pupils.leftY);
        EXPECT_EQ(p.rightX, c.pupils.rightX);
        EXPECT_EQ(p.rightY, c.pupils.rightY);
    }
}

TEST(EyesSaver, TheQuotientIsWholeAndCutTowardZero) {
    // The pair at (500, 500); the next one `across` and `up` from it.
    struct Case {
        const char* shows;
        int across, up;
        int quotient;
    };
    // Both differences are taken as this pair minus the next, so their signs cancel when the next
    // pair is right and higher or left and lower. That is why those two opposite directions share
    // the quotient 2 and only the half turn added later tells them apart. No case here is level,
    // as the divisor would be 0; level pairs are covered by the angle test below.
    const Case cases[] = {
        {"100 right and 50 higher: -100 / -50", 100, 50, 2},
        {"100 left and 50 lower: 100 / 50", -100, -50, 2},
        {"150 right and 100 lower: -1.5 cut to -1, not down to -2", 150, -100, -1},
        {"7 left and 2 higher: -3.5 cut to -3", -7, 2, -3},
        {"7 right and 2 lower: -3.5 cut to -3", 7, -2, -3},
        {"7 right and 2 higher: 3.5 cut to 3", 7, 2, 3},
        {"further up than sideways: 0", 30, 100, 0},
        {"further down than sideways, to the right: -0.3 cut to 0, not down to -1", 30, -100, 0},
        {"250 left and one pel higher: the whole difference, 250 / -1", -250, 1, -250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(pupilQuotient({500, 500, 1, 1}, {500 + c.across, 500 + c.up, 1, 1}), c.quotient);
    }
}

TEST(EyesSaver, ThePupilsLookAlongTheArcTangentOfTheQuotientTurnedHalfRoundWhenTheNextPairIsLower) {
    // Half a round is 3.14159, not the true pi.
    constexpr double Half = 3.14159;
    struct Case {
        const char* shows;
        int across, up;
        double angle;
    };
    // The angle counts from straight up and grows toward the right. For 7 right and 2 lower the
    // quotient is cut to -3, and atan(-3) is about -1.249; with half a round added it is about
    // 1.893, which points right and slightly down.
    const Case cases[] = {
        {"level: 0, straight up", 300, 0, 0.0},
        {"level to the left: 0 as well", -300, 0, 0.0},
        {"higher more than sideways: atan 0", 30, 100, 0.0},
        {"lower more than sideways: half a round", 30, -100, Half},
        {"100 right and 50 higher: atan 2", 100, 50, std::atan(2.0)},
        {"100 left and 50 higher: atan -2", -100, 50, std::atan(-2.0)},
        {"100 left and 50 lower: atan 2 and half a round", -100, -50, std::atan(2.0) + Half},
        {"150 right and 100 lower: atan -1 and half a round", 150, -100, std::atan(-1.0) + Half},
        {"7 right and 2 lower: atan -3 and half a round", 7, -2, std::atan(-3.0) + Half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_DOUBLE_EQ(pupilAngle({500, 500, 1, 1}, {500 + c.across, 500 + c.up, 1, 1}), c.angle);
    }
}

TEST(EyesSaver, AStepMovesOnePairLooksAtTheFollowingOneAndRestsAfterTheLast) {
    // Three pairs on a screen of 400 x 300; pair 1 stands at (200, 100) and
    // pair 2 at (50, 280), so pair 0 (from (100, 150)) sees pair 1 lower
    // and pair 1 sees pair 2 higher more than sideways.
    struct Case {
        const char* shows;
        int next;
        EyePair movedTo;
        EyesStep step;
        int nextAfter;
    };
    // A step holds the position to erase, the new position, the pupils and the pause. Pair 1 moves
    // to (199, 101) and sees pair 2 149 to the left and 179 higher, so the quotient is 0 and the
    // pupils sit 10 above the eyes' centres. Pair 2 starts above the top limit of 270, so its move
    // to 283 is brought back to 270 and dy turns to -3.
    const Case cases[] = {
        {"pair 0 moves and looks down at pair 1",
         0,
         {103, 148, 3, -2},
         {100, 150, 103, 148, pupilCentres({103, 148, 3, -2}, {200, 100, 1, 1}), microseconds{0}},
         1},
        {"pair 1 looks up at pair 2 as it stands",
         1,
         {199, 101, -1, 1},
         {200, 100, 199, 101, {191, 111, 207, 111}, microseconds{0}},
         2},
        {"the last pair bounces at the top, looks at pair 0 and the round rests 76 ms",
         2,
         {48, 270, -2, -3},
         {50, 280, 48, 270, pupilCentres({48, 270, -2, -3}, {100, 150, 3, -2}), milliseconds{76}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Used only to get a state with three pairs; the random positions and the next pair are
        // overwritten so that each case starts from the same known scene.
        EyesState state = placeEyes(3, 400, 300);
        state.pairs[0] = {100, 150, 3, -2};
        state.pairs[1] = {200, 100, -1, 1};
        state.pairs[2] = {50, 280, -2, 3};
        state.next = c.next;
        const EyesState before = state;
        EXPECT_EQ(stepEyes(state), c.step);
        EXPECT_EQ(state.next, c.nextAfter);
        for (int i = 0; i < 3; ++i) {
            const EyePair& pair = state.pairs[static_cast<std::size_t>(i)];
            // Only the pair whose turn it is may change; the others are compared with the copy
            // made before the step.
            const EyePair& expected = i == c.next ? c.movedTo : before.pairs[static_cast<std::size_t>(i)];
            EXPECT_EQ(pair.x, expected.x) << i;
            EXPECT_EQ(pair.y, expected.y) << i;
            EXPECT_EQ(pair.dx, expected.dx) << i;
            EXPECT_EQ(pair.dy, expected.dy) << i;
        }
    }
    // The first step of a run moves the first pair.
    EXPECT_EQ(placeEyes(5, 400, 300).next, 0);
}

TEST(EyesSaver, AStepErasesMovesAndDrawsOnePairOfEyes) {
    constexpr int W = 400, H = 300;
    // A seed whose first pair, after its move, sees the second one higher
    // up more than sideways, so its pupils look straight up.
    unsigned seed = 1;
    EyePair moved, other;
    for (; seed < 1000; ++seed) {
        seedRandom(seed);
        const EyesState state = placeEyes(2, W, H);
        moved = state.pairs[0];
        other = state.pairs[1];
        moveEyePair(moved, W, H);
        // The second pair must be higher by more than the sideways distance plus 40. The quotient
        // is then 0, and the pel tested at the end for the second pair lies well above anything
        // drawn for the first.
        if (other.y - moved.y > std::abs(other.x - moved.x) + 40) break;
    }
    ASSERT_LT(seed, 1000u);
    // Repeats the seed found above, so that the saver draws the same numbers at its start and its
    // first pair stands where the search worked it out.
    seedRandom(seed);
    Canvas canvas(W, H, true);
    // Painted white first, so the two black corners checked after the start prove that the start
    // cleared the canvas.
    canvas.fillAll(ClrWhite);
    auto eyes = findAnimation(9)->make();
    SaverContext context = contextFor(canvas, 2);
    eyes->start(canvas, context);
    EXPECT_EQ(canvas.rgbAt(0, 0), 0u);
    EXPECT_EQ(canvas.rgbAt(W - 1, H - 1), 0u);
    eyes->step(canvas);
    const int x = moved.x, y = moved.y;
    struct Pel {
        const char* shows;
        int x, y;
        std::uint32_t rgb;
    };
    // Each eye is centred 8 beside the pair's x and reaches 7 sideways and 14 up and down, so the
    // left one spans x - 15 to x - 1 and the column at x stays black. The pupil is centred 10
    // above the eye's centre and reaches 3 sideways and 6 down. Pels just inside and just outside
    // the edges fix these sizes.
    const Pel pels[] = {
        {"left eye, its left end", x - 15, y, White},   {"beyond it", x - 16, y, 0},
        {"left eye, its right end", x - 1, y, White},   {"between the eyes", x, y, 0},
        {"right eye, its left end", x + 1, y, White},   {"right eye, its right end", x + 15, y, White},
        {"beyond it", x + 16, y, 0},                    {"left eye, its foot", x - 8, y - 14, White},
        {"below it", x - 8, y - 15, 0},                 {"right eye, its foot", x + 8, y - 14, White},
        {"left pupil's centre, straight up", x - 8, y + 10, 0}, {"right pupil's centre", x + 8, y + 10, 0},
        {"left pupil's foot", x - 8, y + 4, 0},         {"white below it", x - 8, y + 3, White},
        {"left pupil's side", x - 11, y + 10, 0},       {"white beside it", x - 12, y + 10, White},
        {"the eye's centre", x - 8, y, White},
    };
    for (const Pel& p : pels) EXPECT_EQ(canvas.rgbAt(p.x, p.y), p.rgb) << p.shows;
    // The second pair has not been drawn yet.
    EXPECT_EQ(canvas.rgbAt(other.x - 8, other.y), 0u);
    eyes->end();
}

TEST(EyesSaver, RestsAfterEachRoundTheShorterTheMorePairs) {
    // Counts that did not go through the setup's clamp still run: 0 as 2
    // pairs, 60000 as 10.
    struct Case {
        int eyesCount;
        int pairs;
        milliseconds pause;
    };
    // The pauses follow 100 ms less 8 ms for each pair: 2 pairs give 84, 5 give 60 and 10 give 20.
    // The 76 ms for three pairs in the step test fits the same rule.
    const Case cases[] = {{2, 2, milliseconds{84}}, {5, 5, milliseconds{60}}, {10, 10, milliseconds{20}},
                          {0, 2, milliseconds{84}}, {60000, 10, milliseconds{20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyesCount);
        seedRandom(3);
        Canvas canvas(640, 480, true);
        auto eyes = findAnimation(9)->make();
        SaverContext context = contextFor(canvas, c.eyesCount);
        context.settings.eyesCount = static_cast<std::uint16_t>(c.eyesCount);
        eyes->start(canvas, context);
        // Three rounds show that the turn goes back to the first pair after the last one: the
        // pause must come once at the end of each round, with zero after the other steps. With a
        // wrong number of pairs it would drift to another step.
        for (int round = 0; round < 3; ++round)
            for (int pair = 1; pair <= c.pairs; ++pair)
                EXPECT_EQ(eyes->step(canvas), pair < c.pairs ? microseconds{0} : microseconds{c.pause}) << round;
        eyes->end();
    }
}

}  // namespace
}  // namespace quillo
