// The Rain and Blurred savers on an off-screen canvas with a seeded
// generator: the pels a drop or a spot sets, in the generator's order, and
// the edges, where what falls outside is dropped and nothing wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"

namespace quillo {
namespace {

constexpr int Rain = 8, Blurred = 13;

// Every pel's colour says where it was first: no black, x and y in it.
std::uint32_t pictureRgb(int x, int y) {
    return 0x800000u | (static_cast<std::uint32_t>(x) << 10) | static_cast<std::uint32_t>(y);
}
int originX(std::uint32_t rgb) { return static_cast<int>((rgb >> 10) & 0x1FFu); }
int originY(std::uint32_t rgb) { return static_cast<int>(rgb & 0x3FFu); }

void loadPicture(Canvas& canvas) {
    std::vector<std::uint32_t> rows;
    for (int row = 0; row < canvas.height(); ++row)
        for (int x = 0; x < canvas.width(); ++x) rows.push_back(pictureRgb(x, canvas.height() - 1 - row));
    canvas.load(rows.data(), canvas.width(), canvas.height());
}

std::unique_ptr<Animation> started(int number, Canvas& canvas) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    auto animation = findAnimation(number)->make();
    animation->start(canvas, context);
    return animation;
}

TEST(RainSaver, ADropColoursOneToFourPelsDownToTheLeftOfThePelItRead) {
    constexpr int W = 400, H = 300;
    for (const unsigned seed : {1u, 2u, 10u}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        const int x = randomValue() % W;
        const int y = randomValue() % H;
        const int n = randomValue() % 4 + 1;
        seedRandom(seed);
        Canvas canvas(W, H, true);
        loadPicture(canvas);
        auto rain = started(Rain, canvas);
        rain->step(canvas);
        // The first drop of the step; the others fall elsewhere.
        EXPECT_EQ(canvas.rgbAt(x, y), pictureRgb(x, y));
        for (int k = 1; k <= n; ++k) EXPECT_EQ(canvas.rgbAt(x - k, y - k), pictureRgb(x, y)) << k;
        if (x > n && y > n) { EXPECT_EQ(canvas.rgbAt(x - n - 1, y - n - 1), pictureRgb(x - n - 1, y - n - 1)); }
        rain->end();
    }
}

TEST(BlurredSaver, ASpotColoursTheThreeByThreeBlockAboveAndRightOfThePelItRead) {
    constexpr int W = 400, H = 300;
    for (const unsigned seed : {1u, 2u, 10u}) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        const int x = randomValue() % W;
        const int y = randomValue() % H;
        seedRandom(seed);
        Canvas canvas(W, H, false);
        loadPicture(canvas);
        auto blurred = started(Blurred, canvas);
        blurred->step(canvas);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(canvas.rgbAt(x + i, y + j), pictureRgb(x, y)) << i << ", " << j;
        if (x > 0) { EXPECT_EQ(canvas.rgbAt(x - 1, y), pictureRgb(x - 1, y)); }
        blurred->end();
    }
}

TEST(RainAndBlurred, PelsBeyondTheEdgesAreDroppedAndNothingWraps) {
    // On screens this small most drops and spots reach past an edge. A pel
    // that wrapped round would carry a colour from the wrong side: Rain's
    // colours only ever come from up the diagonal to the right, Blurred's
    // from below and to the left (or the pel itself).
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 4}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        for (const int number : {Rain, Blurred}) {
            SCOPED_TRACE(number == Rain ? "Rain" : "Blurred");
            seedRandom(4);
            Canvas canvas(c.width, c.height, true);
            loadPicture(canvas);
            auto animation = started(number, canvas);
            for (int step = 0; step < 50; ++step) animation->step(canvas);
            bool changed = false;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const std::uint32_t rgb = canvas.rgbAt(x, y);
                    const int ox = originX(rgb), oy = originY(rgb);
                    changed = changed || rgb != pictureRgb(x, y);
                    if (number == Rain)
                        EXPECT_TRUE(ox >= x && ox - x == oy - y) << x << ", " << y << " from " << ox << ", " << oy;
                    else
                        EXPECT_TRUE(ox <= x && oy <= y) << x << ", " << y << " from " << ox << ", " << oy;
                }
            // Only a screen of one pel stays as it was.
            EXPECT_EQ(changed, c.width > 1 && c.height > 1) << "changed " << changed;
            animation->end();
        }
    }
    // A screen of no pels at all does not trouble them.
    for (const int number : {Rain, Blurred}) {
        Canvas canvas(0, 0, true);
        auto animation = started(number, canvas);
        animation->step(canvas);
        animation->end();
    }
}

TEST(RainAndBlurred, AreRegisteredAsDesktopSaversWithoutSettings) {
    for (const auto& [number, label] : {std::pair{Rain, "Rain"}, std::pair{Blurred, "Blurred"}}) {
        const AnimationEntry* entry = findAnimation(number);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->label, label);
        EXPECT_EQ(entry->surface, SaverSurface::Desktop);
        EXPECT_TRUE(entry->settings.empty());
    }
}

}  // namespace
}  // namespace quillo
