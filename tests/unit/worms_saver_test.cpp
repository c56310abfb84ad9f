// The Worms saver on an off-screen canvas with a seeded generator: the worms
// it starts with in each look, wrapping at the edges, turning, the colours of
// the graded body, thick dots, and the box when there is no memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/random.h"
#include "saver/canvas.h"
#include "saver/palette.h"
#include "saver/run_block.h"
#include "saver/step_rates.h"
#include "saver/worms_saver.h"
#include "tests/unit/run_block_fixture.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

// The first seed whose first `count` values of the generator suit `wanted`.
unsigned seedWhere(std::size_t count, const std::function<bool(const std::vector<int>&)>& wanted) {
    // There is no upper limit, so a condition that no seed meets keeps the test running for good.
    // Callers seed the generator again with the result, so that the saver draws the very values
    // examined here.
    for (unsigned seed = 1;; ++seed)
        if (wanted(drawn(seed, count))) return seed;
}

// Takes size and colour depth from the canvas, so the saver and the canvas it draws on agree.
// Fields not set here keep their defaults, showError among them.
SaverContext contextFor(const Canvas& canvas, int worms, bool thick = false) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    context.settings.wormCount = static_cast<std::uint16_t>(worms);
    context.settings.wormThickLines = thick ? 1 : 0;
    return context;
}

// The short value of pi has to match the saver's. At 180 degrees a fuller one shifts the sine by
// about 0.0000027, far beyond the 1e-9 the chain test allows.
double radians(int degrees) { return degrees / 180.0 * 3.14159; }

// Dot i of a worm, by value: the packed records hold no aligned doubles.
struct Dot {
    double x, y;
};
// The test macros take their arguments by reference, and the copy gives them an aligned double to
// refer to. The index is a slot in the record, not an age: the newest dot is in slot `head`.
Dot dotOf(const WormRecord& worm, int i) { return {worm.x[i], worm.y[i]}; }

// Rebuilds the starting worms from the generator's values: the first one modulo 3 picks the look,
// then each worm takes four. Three worms need 13 values, so drawing one more or fewer in the saver
// shifts every worm after it.
TEST(WormsSaver, LookZeroStartsOnOneSpotTheOthersAsAChainOnePelApart) {
    constexpr int W = 400, H = 300, Worms = 3;
    for (const int look : {0, 1, 2}) {
        SCOPED_TRACE(look);
        const unsigned seed = seedWhere(1, [&](const std::vector<int>& v) { return v[0] % 3 == look; });
        const std::vector<int> values = drawn(seed, 1 + 4 * Worms);
        seedRandom(seed);
        Canvas canvas(W, H, true);
        SaverContext context = contextFor(canvas, Worms);
        WormsSaver worms;
        worms.start(canvas, context);
        EXPECT_EQ(worms.look(), look);
        ASSERT_EQ(worms.worms().size(), std::size_t{Worms});
        for (std::size_t w = 0; w < Worms; ++w) {
            SCOPED_TRACE(w);
            const WormRecord& worm = worms.worms()[w];
            const int* v = &values[1 + 4 * w];  // x, y, angle, turn
            // Gives -4 to 4 degrees a dot: a value of 8 becomes 4, and 9 becomes -4.
            const int turn = v[3] % 9 - 4;
            EXPECT_EQ(worm.head, 0);
            EXPECT_EQ(worm.turn, turn);
            EXPECT_EQ(dotOf(worm, 0).x, v[0] % W);
            EXPECT_EQ(dotOf(worm, 0).y, v[1] % H);
            // The direction of the next dot. Dot 1 still uses the drawn angle, and the turn is
            // added only after each dot.
            int angle = v[2] % 360;
            for (int i = 1; i < WormDots; ++i) {
                const Dot dot = dotOf(worm, i), last = dotOf(worm, i - 1);
                if (look == 0) {
                    EXPECT_EQ(dot.x, dotOf(worm, 0).x);
                    EXPECT_EQ(dot.y, dotOf(worm, 0).y);
                    continue;
                }
                // One pel on in the direction turned by `turn` for each dot,
                // unless the chain wrapped at an edge there.
                const double dx = dot.x - last.x, dy = dot.y - last.y;
                // A wrapped dot jumps by nearly the whole width or height, far more than 2, and
                // its direction is not checked.
                if (std::abs(dx) < 2 && std::abs(dy) < 2) {
                    EXPECT_NEAR(dx, std::sin(radians(angle)), 1e-9) << i;
                    EXPECT_NEAR(dy, std::cos(radians(angle)), 1e-9) << i;
                }
                angle += turn;
                // Only values beyond 360 are brought back: 358 + 4 becomes 2, while 356 + 4 stays
                // 360.
                if (angle > 360) angle -= 360;
                if (angle < 0) angle += 360;
            }
            // Look 0 builds no chain, so its angle is still the drawn one. The others have already
            // turned once for each dot after the first.
            EXPECT_EQ(worm.angle, look == 0 ? v[2] % 360 : angle);
        }
        worms.end();
    }
}

// A dot is set on the opposite edge itself and the overshoot is dropped: 100.2 on a width of 100
// becomes 0, not 0.2. Both limits belong to the range, so 0 and 100 stay as they are. The results
// are assigned rather than calculated, which is why exact comparison works.
TEST(WormsSaver, ADotLeavingTheScreenComesInAtTheOppositeEdge) {
    constexpr int W = 100, H = 50;
    struct Case {
        const char* shows;
        double x, y;
        double xAfter, yAfter;
    };
    const Case cases[] = {
        {"left of the screen to the right edge", -0.5, 20, W, 20},
        {"below to the top", 30, -0.01, 30, H},
        {"right to the left edge", W + 0.2, 20, 0, 20},
        {"above to the bottom", 30, H + 0.9, 30, 0},
        {"the width and height themselves stay", W, H, W, H},
        {"as does 0", 0, 0, 0, 0},
        {"a corner beyond both", -0.3, H + 0.3, W, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        double x = c.x, y = c.y;
        wrapWormDot(x, y, W, H);
        EXPECT_EQ(x, c.xAfter);
        EXPECT_EQ(y, c.yAfter);
    }
    // On a small screen every worm stays on it, its edges included.
    Canvas canvas(12, 9, true);
    // At 12 by 9 pels, worms moving one pel a frame meet the edges many times in 400 frames.
    SaverContext context = contextFor(canvas, 5);
    seedRandom(3);
    WormsSaver worms;
    worms.start(canvas, context);
    for (int frame = 0; frame < 400; ++frame) {
        worms.step(canvas);
        for (const WormRecord& worm : worms.worms()) {
            const Dot newest = dotOf(worm, worm.head);
            EXPECT_TRUE(newest.x >= 0 && newest.x <= 12) << frame;
            EXPECT_TRUE(newest.y >= 0 && newest.y <= 9) << frame;
        }
    }
    worms.end();
}

TEST(WormsSaver, ATurnIsKeptUntilTheOneInAHundredChanceDrawsANewOne) {
    constexpr int W = 500, H = 500, Worms = 4, Frames = 300;
    constexpr unsigned Seed = 5;
    Canvas canvas(W, H, true);
    SaverContext context = contextFor(canvas, Worms);
    // Room for the worst case: 17 values for the start, then two for each worm in each frame, 2417
    // in all. A frame without a new turn uses only one.
    const std::vector<int> values = drawn(Seed, 1 + 4 * Worms + 2 * Worms * Frames);
    seedRandom(Seed);
    WormsSaver worms;
    worms.start(canvas, context);
    std::size_t next = 1 + 4 * Worms;
    int redrawn = 0;
    for (int frame = 0; frame < Frames; ++frame) {
        // step() changes the records in place, so the old angle and turn have to be copied first.
        std::vector<WormRecord> before(worms.worms().begin(), worms.worms().end());
        worms.step(canvas);
        for (std::size_t w = 0; w < Worms; ++w) {
            const WormRecord& worm = worms.worms()[w];
            // The angle moves on by the old turn; a turn drawn in this frame counts from the next
            // one.
            int angle = before[w].angle + before[w].turn;
            if (angle > 360) angle -= 360;
            if (angle < 0) angle += 360;
            EXPECT_EQ(worm.angle, angle);
            int turn = before[w].turn;
            // The second value is taken only when the chance hits. `next` has to follow the
            // saver's draws exactly, worm by worm, or all later comparisons read the wrong values.
            if (values[next++] % 100 == 1) {
                turn = values[next++] % 9 - 4;
                ++redrawn;
            }
            EXPECT_EQ(worm.turn, turn) << frame << " " << w;
        }
    }
    // Guards against a run that hardly reaches the redraw. In 1200 chances about 12 are to be
    // expected.
    EXPECT_GT(redrawn, 3);
    worms.end();
}

// A worm that goes straight up: cos 0 is exactly 1, so every dot is a pel of
// its own above the last. Look 0 or 1 as asked, and no new turn meanwhile.
unsigned seedForUpwardWorm(int look, int frames) {
    // The values are look, x, y, angle and turn, then one chance for each frame. With evenly
    // spread values about one seed in 16,000 fits 50 frames, so stricter conditions make the
    // search noticeably longer.
    return seedWhere(5 + frames, [&](const std::vector<int>& v) {
        if (v[0] % 3 != look || v[3] % 360 != 0 || v[4] % 9 - 4 != 0) return false;
        for (int f = 0; f < frames; ++f)
            if (v[5 + f] % 100 == 1) return false;
        return true;
    });
}

TEST(WormsSaver, TheGradedBodyRunsThroughTheColoursFromTheNewestDot) {
    constexpr int W = 40, H = 200, Frames = 50;
    const unsigned seed = seedForUpwardWorm(0, Frames);
    const std::vector<int> values = drawn(seed, 5);
    const int sx = values[1] % W, sy = values[2] % H;
    // The search leaves the height open, so it is checked here. From 149 at most, the worm and the
    // pel above it reach no higher than 199, the top row; any higher start would wrap.
    ASSERT_LT(sy, H - Frames);
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "palette indexes" : "basic colours 0..15, 0..15, 0..2");
        const auto colour = [&](int i) {
            // The basic colours repeat every 16, so colour 34 is entry 2 and colour 32 is entry 0
            // again.
            return deep ? paletteRgb(i) : standardColourRgb(BasicColours[static_cast<std::size_t>(i % 16)]);
        };
        seedRandom(seed);
        Canvas canvas(W, H, deep);
        SaverContext context = contextFor(canvas, 1);
        WormsSaver worms;
        worms.start(canvas, context);
        // The first frame draws all 35 dots on the one spot, the last of
        // them in colour 34.
        worms.step(canvas);
        EXPECT_EQ(canvas.rgbAt(sx, sy), colour(34));
        EXPECT_EQ(canvas.rgbAt(sx, sy + 1), 0u);
        // Starts at 2 because one frame is already drawn. A frame draws before it moves on, so 50
        // frames end 49 pels above the start.
        for (int frame = 2; frame <= Frames; ++frame) worms.step(canvas);
        // The newest dot is black, then colours 34 down to 1 from the dot
        // just behind it to the oldest; the dots that left the body keep
        // colour 1.
        const int newest = sy + Frames - 1;
        EXPECT_EQ(canvas.rgbAt(sx, newest), colour(0));
        // With 35 dots, age 1 has colour 34 and age 34 has colour 1.
        for (int age = 1; age < WormDots; ++age)
            EXPECT_EQ(canvas.rgbAt(sx, newest - age), colour(WormDots - age)) << age;
        // This look erases nothing: of the 50 pels drawn, the lowest 15 lie behind the body.
        for (int y = sy; y <= newest - WormDots; ++y) EXPECT_EQ(canvas.rgbAt(sx, y), colour(1)) << y;
        EXPECT_EQ(canvas.rgbAt(sx, newest + 1), 0u);
        worms.end();
    }
}

TEST(WormsSaver, ThickDotsAndTheErasingDotAreTwoPelsSquare) {
    constexpr int W = 300, H = 300;
    for (const bool thick : {false, true}) {
        for (const int look : {1, 2}) {
            SCOPED_TRACE(std::string(thick ? "thick" : "thin") + " look " + std::to_string(look));
            // Starting more than 5 pels from each edge keeps dot 1 from wrapping and the whole
            // compared area on the canvas.
            const unsigned seed = seedWhere(3, [&](const std::vector<int>& v) {
                return v[0] % 3 == look && v[1] % W > 5 && v[1] % W < W - 5 && v[2] % H > 5 && v[2] % H < H - 5;
            });
            seedRandom(seed);
            Canvas canvas(W, H, true);
            SaverContext context = contextFor(canvas, 1, thick);
            WormsSaver worms;
            worms.start(canvas, context);
            // A colour the worm never has, to see every pel it touches.
            constexpr std::uint32_t Ground = 0x123456;
            // Painted after start(), so that only what the one step draws stands out from it.
            canvas.fillAll(rgbColour(Ground));
            // Copied before the step, which changes the record: slot 0 is the newest dot now and
            // slot 1 the oldest.
            const WormRecord worm = worms.worms()[0];
            // The conversion cuts off the fraction, so a dot at 20.7 belongs to pel 20.
            const int nx = static_cast<int>(dotOf(worm, 0).x), ny = static_cast<int>(dotOf(worm, 0).y);
            const int ox = static_cast<int>(dotOf(worm, 1).x), oy = static_cast<int>(dotOf(worm, 1).y);
            worms.step(canvas);
            const int size = thick ? 2 : 1;
            const auto inSquare = [&](int x, int y, int sx, int sy) {
                return x >= sx && x < sx + size && y >= sy && y < sy + size;
            };
            // The dot's colour where the erasing dot left it.
            std::uint32_t drawnColour = 0;
            // The two squares can coincide: at 45 degrees dot 1 lies 0.7 right of and above a
            // whole-numbered start, in the same pel. Look 1 then leaves nothing of the new dot,
            // and the colour stays 0, which is also what is expected there.
            for (int y = ny; y < ny + size; ++y)
                for (int x = nx; x < nx + size; ++x)
                    if (look == 2 || !inSquare(x, y, ox, oy)) drawnColour = canvas.rgbAt(x, y);
            EXPECT_NE(drawnColour, Ground);
            // Three pels more on each side show up anything drawn outside the squares.
            for (int y = ny - 3; y <= ny + 3; ++y) {
                for (int x = nx - 3; x <= nx + 3; ++x) {
                    // Look 1 erases the oldest dot after drawing the newest.
                    std::uint32_t expected = Ground;
                    if (inSquare(x, y, nx, ny)) expected = drawnColour;
                    // Has to come after the newest dot's line, as the erased square wins where
                    // they overlap.
                    if (look == 1 && inSquare(x, y, ox, oy)) expected = 0;
                    EXPECT_EQ(canvas.rgbAt(x, y), expected) << x << "," << y;
                }
            }
            worms.end();
        }
    }
}

using WormsWithoutMemory = RunBlockAllocationTest;

TEST_F(WormsWithoutMemory, TheBoxComesOnceInTheUsersLanguageAndTheScreenStaysBlack) {
    // The block the run asks for: 572 bytes a worm.
    setRunBlockAllocation(record);
    {
        // The inner block ends this run and destroys the saver before the failing allocation is
        // put in place.
        Canvas canvas(50, 40, true);
        SaverContext context = contextFor(canvas, 300);
        WormsSaver worms;
        worms.start(canvas, context);
        // 300 times 572. The 35 dots with two doubles each fill 560 bytes of a record. As 572 is
        // no multiple of 8, a record padded for alignment would grow to 576 and fail here.
        EXPECT_EQ(asked, 171600u);
        worms.end();
    }
    setRunBlockAllocation(fail);
    struct Case {
        int language;
        std::string title, text;
    };
    const Case cases[] = {
        {0, "FEHLER", "Nicht genug Speicher für Worm-Saver!"},
        {1, "ERROR", "Not enough memory for Worm-Saver!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Canvas canvas(50, 40, true);
        // White beforehand, so the black checked at the end has to come from the saver and not
        // from a new canvas.
        canvas.fillAll(ClrWhite);
        SaverContext context = contextFor(canvas, 20);
        context.language = c.language;
        std::vector<std::pair<std::string, std::string>> boxes;
        // Collects the texts in the case's language. The list is compared after five frames, so a
        // box repeated by a later step would be noticed.
        context.showError = [&](const Text& title, const Text& text) {
            boxes.emplace_back(pick(title, c.language), pick(text, c.language));
        };
        WormsSaver worms;
        worms.start(canvas, context);
        // Each frame after the failed start reports the same step value, not just the first.
        for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(worms.step(canvas), StartFailedStep);
        worms.end();
        EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{{c.title, c.text}}));
        EXPECT_EQ(asked, 20 * sizeof(WormRecord));
        // With no block there are no records, so callers see an empty list rather than 20 unusable
        // worms.
        EXPECT_TRUE(worms.worms().empty());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) ASSERT_EQ(canvas.rgbAt(x, y), 0u) << x << "," << y;
    }
}

}  // namespace
}  // namespace quillo
