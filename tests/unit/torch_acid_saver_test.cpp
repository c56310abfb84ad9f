// Torch and Acid on an off-screen canvas holding a picture of the desktop,
// Acid with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/palette.h"
#include "saver/step_rates.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

// A desktop picture no pel of which is black, every pel different from its
// neighbours.
std::uint32_t picture(int x, int y) {
    return 0x800000u | static_cast<std::uint32_t>(x * 7 % 256) << 8 | static_cast<std::uint32_t>((x + 3 * y) % 256);
}

void loadPicture(Canvas& canvas) {
    std::vector<std::uint32_t> rows;  // from the top
    for (int top = 0; top < canvas.height(); ++top)
        for (int x = 0; x < canvas.width(); ++x) rows.push_back(picture(x, canvas.height() - 1 - top));
    canvas.load(rows.data(), canvas.width(), canvas.height());
}

TEST(TorchAcidSaver, AreRegisteredAsDesktopSavers) {
    const AnimationEntry* torch = findAnimation(10);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(std::string(torch->label), "Torch");
    EXPECT_EQ(torch->surface, SaverSurface::Desktop);
    ASSERT_EQ(torch->settings.size(), 1u);
    EXPECT_EQ(std::get<U16Setting>(torch->settings[0].field), &Settings::torchSize);
    EXPECT_EQ(torch->settings[0].low, 5);
    EXPECT_EQ(torch->settings[0].high, 48);
    const AnimationEntry* acid = findAnimation(11);
    ASSERT_NE(acid, nullptr);
    EXPECT_EQ(std::string(acid->label), "Acid");
    EXPECT_EQ(acid->surface, SaverSurface::Desktop);
    EXPECT_TRUE(acid->settings.empty());
}

// Where the spot stands: the leftmost and lowest pels of the circle are on
// the screen whatever its place, `radius` left of and below the centre.
// Searched within `near` pels of (x, y).
std::pair<int, int> spotCentre(const Canvas& canvas, int radius, int x, int y, int near) {
    const PelRect area{x - near, y - near, 2 * near + 1, 2 * near + 1};
    const std::vector<std::uint32_t> pels = canvas.readBlock(area);
    int left = area.x + area.cx, bottom = area.y + area.cy;
    for (int j = 0; j < area.cy; ++j)
        for (int i = 0; i < area.cx; ++i)
            if (pels[static_cast<std::size_t>(j * area.cx + i)] != 0) {
                left = std::min(left, area.x + i);
                bottom = std::min(bottom, area.y + j);
            }
    return {left + radius, bottom + radius};
}

TEST(TorchAcidSaver, TorchCentreStaysTheRadiusAwayFromEachEdge) {
    // 640 x 480 with torchSize 48: the centre runs between 48 and 592 and
    // between 48 and 432, from the middle up and to the right, and stands
    // on a limit for two steps as it turns.
    Canvas canvas(640, 480, true);
    loadPicture(canvas);
    SaverContext context = contextFor(canvas);
    context.settings.torchSize = 48;
    auto torch = make(10);
    torch->start(canvas, context);
    std::vector<std::pair<int, int>> centres;
    std::pair<int, int> at{320, 240};
    for (int step = 0; step < 900; ++step) {
        ASSERT_EQ(torch->step(canvas), TorchStep);
        at = spotCentre(canvas, 48, at.first, at.second, step == 0 ? 400 : 50);
        centres.push_back(at);
    }
    torch->end();
    ASSERT_EQ(centres[0], std::pair(320, 240));
    EXPECT_EQ(centres[1], std::pair(321, 241));
    int lowX = 640, highX = 0, lowY = 480, highY = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const auto [x, y] = centres[i];
        lowX = std::min(lowX, x), highX = std::max(highX, x), lowY = std::min(lowY, y), highY = std::max(highY, y);
        if (i > 0) {
            EXPECT_LE(std::abs(x - centres[i - 1].first), 1) << i;
            EXPECT_LE(std::abs(y - centres[i - 1].second), 1) << i;
        }
    }
    EXPECT_EQ(lowX, 48);
    EXPECT_EQ(highX, 592);
    EXPECT_EQ(lowY, 48);
    EXPECT_EQ(highY, 432);
    // The first turn at the top: 431, 432, 432, 431.
    EXPECT_EQ(centres[191].second, 431);
    EXPECT_EQ(centres[192].second, 432);
    EXPECT_EQ(centres[193].second, 432);
    EXPECT_EQ(centres[194].second, 431);
}

TEST(TorchAcidSaver, TorchShowsThePictureAsItWasOnlyThroughTheSpot) {
    // A screen only a little larger than the spot, so it turns at every
    // edge and its circle reaches the right and top edges.
    struct Case {
        int torchSize;
        int width, height;
    };
    const Case cases[] = {{48, 110, 100}, {30, 90, 61}, {5, 23, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.torchSize);
        Canvas canvas(c.width, c.height, true);
        loadPicture(canvas);
        SaverContext context = contextFor(canvas);
        context.settings.torchSize = static_cast<std::uint16_t>(c.torchSize);
        auto torch = make(10);
        torch->start(canvas, context);
        for (int step = 0; step < 60; ++step) {
            torch->step(canvas);
            const auto [cx, cy] = spotCentre(canvas, c.torchSize, 0, 0, std::max(c.width, c.height));
            ASSERT_GE(cx, c.torchSize);
            ASSERT_LE(cx, c.width - c.torchSize);
            ASSERT_GE(cy, c.torchSize);
            ASSERT_LE(cy, c.height - c.torchSize);
            Canvas spot(c.width, c.height, true);
            spot.fillEllipse(cx, cy, c.torchSize, c.torchSize, ClrWhite);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(canvas.rgbAt(x, y), spot.rgbAt(x, y) != 0 ? picture(x, y) : 0u)
                        << "step " << step << " at " << x << "," << y << ", spot at " << cx << "," << cy;
        }
        torch->end();
    }
}

// The disc the next step draws, from the generator's next four values.
struct Disc {
    int x, y, radius;
    std::uint32_t rim;
};
Disc nextDisc(int width, int height) {
    Disc d{};
    d.x = randomValue() % width;
    d.y = randomValue() % height;
    d.radius = randomValue() % 70 + 10;
    d.rim = standardColourRgb(BasicColours[static_cast<std::size_t>(1 + randomValue() % 15)]);
    return d;
}

TEST(TorchAcidSaver, AcidDiscIsBlackInsideItsRimAndClippedAtTheEdges) {
    // Small screens: the discs reach past their edges.
    struct Case {
        unsigned seed;
        int width, height;
        bool deepColour;
    };
    const Case cases[] = {{1, 40, 30, true}, {2, 150, 120, false}, {3, 100, 35, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        seedRandom(c.seed);
        const Disc d = nextDisc(c.width, c.height);
        ASSERT_TRUE(d.x - d.radius < 0 || d.y - d.radius < 0 || d.x + d.radius >= c.width ||
                    d.y + d.radius >= c.height);
        Canvas canvas(c.width, c.height, c.deepColour);
        canvas.fillAll(ClrWhite);
        Canvas expected(c.width, c.height, c.deepColour);
        expected.fillAll(ClrWhite);
        expected.fillEllipse(d.x, d.y, d.radius - 1, d.radius - 1, ClrBlack);
        expected.ellipse(d.x, d.y, d.radius - 1, d.radius - 1, rgbColour(d.rim));
        SaverContext context = contextFor(canvas);
        auto acid = make(11);
        acid->start(canvas, context);
        seedRandom(c.seed);
        EXPECT_EQ(acid->step(canvas), AcidStep);
        acid->end();
        EXPECT_EQ(canvas.rgbAt(d.x, d.y), 0u);
        if (d.x + d.radius - 1 < c.width) { EXPECT_EQ(canvas.rgbAt(d.x + d.radius - 1, d.y), d.rim); }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(canvas.rgbAt(x, y), expected.rgbAt(x, y)) << x << "," << y;
    }
}

TEST(TorchAcidSaver, AcidRimsAreNeverBlackAndGreenComesTwiceAsOften) {
    // A screen one pel high and twice the largest radius wide: each disc is
    // one row, whose rim at radius R - 1 left or right of the centre is on
    // the screen; a deep-colour one, where the rims are still the standard
    // colours.
    constexpr int Width = 160;
    seedRandom(2024);
    std::vector<Disc> discs;
    for (int disc = 0; disc < 1500; ++disc) discs.push_back(nextDisc(Width, 1));
    Canvas canvas(Width, 1, true);
    SaverContext context = contextFor(canvas);
    auto acid = make(11);
    acid->start(canvas, context);
    seedRandom(2024);
    std::map<std::uint32_t, int> rims;
    for (const Disc& d : discs) {
        acid->step(canvas);
        const int rimX = d.x + d.radius - 1 < Width ? d.x + d.radius - 1 : d.x - (d.radius - 1);
        const std::uint32_t rim = canvas.rgbAt(rimX, 0);
        ASSERT_EQ(rim, d.rim);
        ASSERT_EQ(canvas.rgbAt(d.x, 0), 0u);
        ++rims[rim];
    }
    acid->end();
    EXPECT_EQ(rims.count(0u), 0u);
    EXPECT_EQ(rims.size(), 14u);
    const int green = rims[standardColourRgb(ClrGreen)];
    double others = 0;
    for (const auto& [rgb, count] : rims)
        if (rgb != standardColourRgb(ClrGreen)) others += count;
    others /= 13;
    EXPECT_GT(green, 1.6 * others);
    EXPECT_LT(green, 2.4 * others);
}

}  // namespace
}  // namespace quillo
