// The saver's canvas: the lower-left origin, clipping, lines with both end
// points, the tiles that become dirty, and the colour model with its palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "saver/canvas.h"
#include "saver/palette.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

// Draws on small canvases and compares the pels read back, the rectangles of changed tiles and the
// colour values with results written out by hand. Most tests walk a table of cases, giving each
// case a new canvas and tracing its text, so a failure names the case and nothing drawn carries
// over. Taking the dirty tiles or the changes also clears them, so tests take once after their
// preparation and again after the drawing under test. The canvas's third argument chooses how
// colour numbers are read: through the palette when true, as standard colours when false.
constexpr std::uint32_t Red = 0xFF0000;

TEST(Canvas, CountsFromTheLowerLeftAndKeepsRowsFromTheTop) {
    Canvas canvas(4, 3, false);
    canvas.setPel(1, 0, ClrRed);
    EXPECT_EQ(canvas.rgbAt(1, 0), Red);
    // y 0 is the bottom row: the last row from the top.
    EXPECT_EQ(canvas.rowFromTop(2)[1], Red);
    // The same column in the top row stays black, so the pel was not stored upside down or twice.
    EXPECT_EQ(canvas.rowFromTop(0)[1], 0u);
}

TEST(Canvas, ClipsAtAndBeyondItsEdges) {
    struct Case {
        const char* shows;
        int x1, y1, x2, y2;
        // In the order litPels gives them: from the bottom row up, and from left to right within a
        // row. A line drawn backwards therefore has the same list.
        std::vector<std::pair<int, int>> lit;
    };
    // A canvas of 4 x 3: x 4 and y 3 are one past the last pel.
    const Case cases[] = {
        {"both end points of a line are drawn", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"and drawn the other way round", 3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"a point line", 3, 2, 3, 2, {{3, 2}}},
        {"end points on the right and top edges lose only those pels", 1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}}},
        {"a diagonal up to one past the top", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"from far beyond the left edge", -1000, 2, 1, 2, {{0, 2}, {1, 2}}},
        {"wholly beyond the top", 0, 3, 3, 3, {}},
        {"wholly beyond the right", 4, 0, 4, 2, {}},
    };
    // The slanted line from (0, 0) to (3, 1) rises a third of a pel per column: at x 1 it is at
    // 1/3 and stays in row 0, at x 2 it is at 2/3 and goes to row 1. Both directions must round
    // alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(4, 3, false);
        canvas.line(c.x1, c.y1, c.x2, c.y2, ClrRed);
        EXPECT_EQ(litPels(canvas), c.lit);
    }
    Canvas canvas(4, 3, false);
    // A rectangle is x, y, width and height. This one is cut to columns 2 and 3 of rows 1 and 2,
    // four pels; the next covers -5 to 0 both ways, so only (0, 0) is left of it.
    canvas.fill({2, 1, 100, 100}, ClrRed);
    canvas.fill({-5, -5, 6, 6}, ClrRed);
    // One pel past the right, left and top edges. In a store of rows one after the other, an
    // unchecked x of 4 would light a pel of a neighbouring row, which the full list below would
    // show.
    canvas.setPel(4, 0, ClrRed);
    canvas.setPel(-1, 0, ClrRed);
    canvas.setRgb(0, 3, Red);
    EXPECT_EQ(litPels(canvas), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {3, 1}, {2, 2}, {3, 2}}));
    // Reading outside the canvas gives black instead of failing.
    EXPECT_EQ(canvas.rgbAt(4, 0), 0u);
    EXPECT_EQ(canvas.rgbAt(0, -1), 0u);
}

TEST(Canvas, OnlyTilesWhosePelsChangeBecomeDirty) {
    constexpr int T = Canvas::TileSize;
    struct Case {
        const char* shows;
        // A plain function pointer, so the drawing lambdas capture nothing; T can be used in them
        // because it is a constant expression.
        void (*draw)(Canvas&);
        std::vector<PelRect> dirty;
    };
    // 2.5 tiles wide and 2 high; red in the lowest row of the first tile
    // before each case.
    const Case cases[] = {
        {"black over black marks nothing", [](Canvas& c) { c.fill({T, 0, T, 2 * T}, ClrBlack); }, {}},
        {"red over red marks nothing", [](Canvas& c) { c.setPel(3, 0, ClrRed); }, {}},
        {"a pel marks its tile", [](Canvas& c) { c.setPel(T + 1, T + 1, ClrRed); }, {{T, T, T, T}}},
        {"the tile on the edge is clipped", [](Canvas& c) { c.setPel(2 * T + 1, 0, ClrRed); }, {{2 * T, 0, T / 2, T}}},
        {"a run of tiles is one rectangle", [](Canvas& c) { c.line(0, T, 2 * T + 3, T, ClrRed); },
         {{0, T, 5 * T / 2, T}}},
        {"black over the red marks only its tile", [](Canvas& c) { c.fillAll(ClrBlack); }, {{0, 0, T, T}}},
        {"a whole fill is one rectangle", [](Canvas& c) { c.fillAll(ClrWhite); }, {{0, 0, 5 * T / 2, 2 * T}}},
        {"a whole fill over a partly filled one",
         [](Canvas& c) {
             // The fill covers the red row left from the preparation. After the dirty tiles are
             // taken, only the small red block differs from black, so the last fill may mark only
             // the block's tile.
             c.fillAll(ClrBlack);
             c.fill({T, T, 2, 2}, ClrRed);
             c.takeDirty();
             c.fillAll(ClrBlack);
         },
         {{T, T, T, T}}},
        {"a whole fill over a loaded picture",
         [](Canvas& c) {
             c.fillAll(ClrBlack);
             const std::uint32_t picture[] = {Red};
             // A picture is placed from the top left, so its single pel lies in the upper row of
             // tiles, at y 2 * T - 1, and the expected rectangle starts at y T.
             c.load(picture, 1, 1);  // the top left pel
             c.takeDirty();
             c.fillAll(ClrBlack);
         },
         {{0, T, T, T}}},
        {"a block over the red and beyond marks only the tile it changed",
         [](Canvas& c) {
             // Read back from the canvas, since with the palette a colour number can mean another
             // value than without it: 15 is 0xF00000 there, but 0xCCCCCC as a standard colour.
             const std::uint32_t red = c.rgbAt(0, 0);
             const std::uint32_t block[] = {red, red, red, red};
             // The block covers x T - 2 to T + 1. Its first two pels fall on the red row and
             // change nothing; the other two are new in the second tile, which alone becomes
             // dirty.
             c.writeBlock(T - 2, 0, 4, 1, block, 4);
         },
         {{T, 0, T, T}}},
        {"a whole fill over a written block",
         [](Canvas& c) {
             c.fillAll(ClrBlack);
             const std::uint32_t block[] = {Red};
             // A block writes pels past the drawing calls, yet the fill after it must still know
             // that this tile is no longer black.
             c.writeBlock(T, T, 1, 1, block, 1);
             c.takeDirty();
             c.fillAll(ClrBlack);
         },
         {{T, T, T, T}}},
        {"a marked sprite's tiles", [](Canvas& c) { c.markDirty({T - 1, -4, 2, 10}); }, {{0, 0, 2 * T, T}}},
        {"a marked rectangle off the canvas", [](Canvas& c) { c.markDirty({-10, 0, 10, 10}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(5 * T / 2, 2 * T, true);
        // Both end points are drawn, so the red row ends at the last column of the first tile and
        // leaves the second one black.
        canvas.line(0, 0, T - 1, 0, ClrRed);
        // Forgets the tiles the red line marked; otherwise the first tile would turn up in each
        // case's result.
        canvas.takeDirty();
        c.draw(canvas);
        // Asked before the tiles are taken, because taking them clears the answer.
        EXPECT_EQ(canvas.dirty(), !c.dirty.empty());
        EXPECT_EQ(canvas.takeDirty(), c.dirty);
        EXPECT_FALSE(canvas.dirty());
    }
}

TEST(Canvas, ChangesTellChangedPelsFromMarkedTilesAndAOneColourCanvas) {
    constexpr int T = Canvas::TileSize;
    constexpr std::uint32_t White = 0xFFFFFF;
    struct Case {
        const char* shows;
        void (*draw)(Canvas&);
        std::vector<PelRect> changed;
        std::vector<PelRect> marked;
        // Whether the whole canvas has one colour; rgb is that colour and is compared only when
        // this is true.
        bool uniform;
        std::uint32_t rgb;
    };
    // 2.5 tiles wide and 2 high, all black before each case.
    const Case cases[] = {
        {"nothing drawn: the black canvas is one colour", [](Canvas&) {}, {}, {}, true, 0},
        {"a whole fill is a fill of its colour", [](Canvas& c) { c.fillAll(ClrWhite); },
         {{0, 0, 5 * T / 2, 2 * T}}, {}, true, White},
        {"a second whole fill too",
         [](Canvas& c) {
             c.fillAll(ClrRed);
             c.fillAll(ClrWhite);
         },
         {{0, 0, 5 * T / 2, 2 * T}}, {}, true, White},
        {"a pel over a whole fill: its pels are needed",
         [](Canvas& c) {
             // The rectangle is the same as for the fill alone, since the pel's tile is already in
             // it. Only the uniform flag tells that one colour no longer describes the canvas.
             c.fillAll(ClrWhite);
             c.setPel(1, 1, ClrRed);
         },
         {{0, 0, 5 * T / 2, 2 * T}}, {}, false, 0},
        {"a whole fill over pels is one colour again",
         [](Canvas& c) {
             // The fill covers the odd pel, so the flag must come back and not stay off once
             // something was drawn.
             c.setPel(1, 1, ClrRed);
             c.fillAll(ClrWhite);
         },
         {{0, 0, 5 * T / 2, 2 * T}}, {}, true, White},
        {"a part filled", [](Canvas& c) { c.fill({0, 0, 2, 2}, ClrWhite); }, {{0, 0, T, T}}, {}, false, 0},
        {"a sprite's marks over pels that did not change",
         [](Canvas& c) { c.markDirty({T - 1, 0, 2, 2}); }, {}, {{0, 0, 2 * T, T}}, true, 0},
        {"a mark where pels changed counts as changed",
         [](Canvas& c) {
             // The mark spans the first two tiles, but the pel changed the first. That tile is
             // reported as changed only, and the second as marked only, so no tile is in both
             // lists.
             c.setPel(1, 1, ClrRed);
             c.markDirty({T - 1, 0, 2, 2});
         },
         {{0, 0, T, T}}, {{T, 0, T, T}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(5 * T / 2, 2 * T, true);
        // Nothing is taken beforehand: a new canvas starts without changes, as the first case
        // shows.
        c.draw(canvas);
        const CanvasChanges changes = canvas.takeChanges();
        EXPECT_EQ(changes.changed, c.changed);
        EXPECT_EQ(changes.marked, c.marked);
        EXPECT_EQ(changes.uniform, c.uniform);
        if (c.uniform) {
            EXPECT_EQ(changes.uniformRgb, c.rgb);
        }
        EXPECT_FALSE(canvas.dirty());
        EXPECT_TRUE(canvas.takeChanges().changed.empty());
    }
}

// A whole fill over a canvas of one colour is written only once something
// looks at the pels: every way of looking sees the fill, and every way of
// drawing over a part keeps both the fill and what it drew.
TEST(Canvas, EveryLookAfterAWholeFillSeesTheFill) {
    constexpr std::uint32_t White = 0xFFFFFF;
    struct Case {
        const char* shows;
        // On a canvas 3 high, row 1 from the top is also y 1, so the looks through
        // rowFromTop(1)[2] read the same pel as rgbAt(2, 1).
        std::uint32_t (*look)(Canvas&);  // the pel at (2, 1) after the look
        std::uint32_t corner;            // the pel at (0, 0) afterwards
    };
    const std::uint32_t red[] = {Red};
    static const std::uint32_t* redPel = red;
    const Case cases[] = {
        {"a pel read", [](Canvas& c) { return c.rgbAt(2, 1); }, White},
        {"a row for the presentation", [](Canvas& c) { return c.rowFromTop(1)[2]; }, White},
        {"a block read", [](Canvas& c) { return c.readBlock({2, 1, 1, 1})[0]; }, White},
        {"a pel drawn elsewhere", [](Canvas& c) { c.setPel(0, 0, ClrRed); return c.rowFromTop(1)[2]; }, Red},
        {"a line elsewhere", [](Canvas& c) { c.line(0, 0, 1, 0, ClrRed); return c.rowFromTop(1)[2]; }, Red},
        {"a part filled elsewhere", [](Canvas& c) { c.fill({0, 0, 1, 1}, ClrRed); return c.rowFromTop(1)[2]; }, Red},
        {"an ellipse elsewhere", [](Canvas& c) { c.fillEllipse(0, 0, 0, 0, ClrRed); return c.rowFromTop(1)[2]; },
         Red},
        {"a block written elsewhere",
         [](Canvas& c) {
             c.writeBlock(0, 0, 1, 1, redPel, 1);
             return c.rowFromTop(1)[2];
         },
         Red},
        {"a smaller picture loaded over the top left pel",
         [](Canvas& c) {
             // The top left pel of this canvas is (0, 2). If it were lost, the look would return 0
             // and fail against white.
             c.load(redPel, 1, 1);
             // The picture's pel stays too.
             return c.rgbAt(0, 2) == Red ? c.rowFromTop(1)[2] : 0u;
         },
         White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(4, 3, false);
        // Red under the white tells old pels from filled ones: a look that misses the second fill
        // finds red.
        canvas.fillAll(ClrRed);
        canvas.fillAll(ClrWhite);
        // The look must come first. The reads below are looks themselves and would write the fill
        // before the case could test it.
        EXPECT_EQ(c.look(canvas), White);
        EXPECT_EQ(canvas.rgbAt(0, 0), c.corner);
        // The far corner, which no case draws on, shows that the fill reached the whole canvas.
        EXPECT_EQ(canvas.rgbAt(3, 2), White);
    }
}

TEST(Canvas, ColourValuesOfEachModel) {
    struct Case {
        const char* shows;
        bool deep;
        int colour;
        std::uint32_t rgb;
    };
    // The same number goes different ways in the two models. The palette's entries end at 111, and
    // a number with no entry or no standard colour gives black. A value wrapped by rgbColour comes
    // out unchanged in both.
    const Case cases[] = {
        {"palette entry 0 is black", true, 0, 0x000000},
        {"palette entry 15, the end of the first ramp", true, 15, 0xF00000},
        {"palette entry 16 starts red to yellow", true, 16, 0xFF0000},
        {"palette entry 47 ends yellow to blue-green", true, 47, 0x0FFFF0},
        {"palette entry 48 is cyan", true, 48, 0x00FFFF},
        {"palette entry 79 ends blue to red", true, 79, 0xF0000F},
        {"palette entry 95 ends red to white", true, 95, 0xFFF0F0},
        {"palette entry 96 is white", true, 96, 0xFFFFFF},
        {"palette entry 111 is near black", true, 111, 0x0F0F0F},
        {"no palette entry 112", true, 112, 0},
        {"black with the palette", true, ClrBlack, 0},
        {"white with the palette", true, ClrWhite, 0xFFFFFF},
        {"black", false, ClrBlack, 0},
        {"white", false, ClrWhite, 0xFFFFFF},
        {"blue", false, ClrBlue, 0x0000FF},
        {"pale gray", false, ClrPaleGray, 0xCCCCCC},
        {"dark cyan", false, ClrDarkCyan, 0x008080},
        {"no standard colour 0", false, 0, 0},
        {"an rgb value with the palette", true, rgbColour(0x123456), 0x123456},
        {"an rgb value without it", false, rgbColour(0x00FF00), 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(1, 1, c.deep);
        EXPECT_EQ(canvas.rgbOf(c.colour), c.rgb);
        // Drawing must store the same value that rgbOf reports, or a colour worked out beforehand
        // would not match the pels.
        canvas.setPel(0, 0, c.colour);
        EXPECT_EQ(canvas.rgbAt(0, 0), c.rgb);
    }
    // The top byte of a palette entry holds this flag and not colour, which is why the values
    // expected above have only the lower 24 bits.
    for (std::uint32_t entry : SaverPalette) EXPECT_EQ(entry >> 24, PcReserved);
}

TEST(Canvas, TheBasicColoursInTheirOrder) {
    const std::uint32_t rgb[16] = {0x000000, 0x808080, 0xCCCCCC, 0xFFFFFF, 0x0000FF, 0x000080, 0xFF0000, 0x800000,
                                   0xFF00FF, 0x800080, 0x00FF00, 0x00FFFF, 0x008080, 0x00FF00, 0x008000, 0xFFFF00};
    // Position i here belongs to rgb[i] above. Colour 4 stands at positions 10 and 13, both
    // 0x00FF00, so a colour does not always tell its position.
    const std::array<int, 16> values{-1, 8, 15, -2, 1, 9, 2, 10, 3, 11, 4, 5, 13, 4, 12, 6};
    EXPECT_EQ(BasicColours, values);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(standardColourRgb(BasicColours[i]), rgb[i]) << i;
}

TEST(Canvas, ThickDotsAndLinesAreTwoPelsWide) {
    Canvas canvas(6, 5, false);
    // With width 2 a point also covers the pel to its right, the one above and the one between
    // them.
    canvas.line(0, 0, 0, 0, ClrRed, 2);
    EXPECT_EQ(litPels(canvas), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Left of the canvas, the thick part still reaches in.
    Canvas edge(3, 3, false);
    // The point itself is off the canvas, but its second column is x 0, in rows 1 and 2. Clipping
    // must take the width into account and not drop the line by its end points.
    edge.line(-1, 1, -1, 1, ClrRed, 2);
    EXPECT_EQ(litPels(edge), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
}

TEST(Canvas, EllipsesFilledAndOutlined) {
    Canvas canvas(41, 41, false);
    canvas.fillEllipse(20, 20, 3, 6, ClrRed);
    // Three pels left and right, six down and up, and symmetric.
    const auto lit = litPels(canvas);
    // Starting values no pel on a canvas of 41 can have, so an empty ellipse fails the checks
    // below.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (auto [x, y] : lit) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        // The centre is 20, so 40 - x and 40 - y mirror a pel across it.
        EXPECT_EQ(canvas.rgbAt(40 - x, y), Red);
        EXPECT_EQ(canvas.rgbAt(x, 40 - y), Red);
    }
    // A radius does not count the centre: 20 - 3 to 20 + 3 is seven pels wide, and 20 - 6 to 20 +
    // 6 is thirteen high.
    EXPECT_EQ(minX, 17);
    EXPECT_EQ(maxX, 23);
    EXPECT_EQ(minY, 14);
    EXPECT_EQ(maxY, 26);
    // An outline is closed (no pel of the inside reaches out past it) and a
    // filled circle one pel larger covers it, as the growing discs need.
    for (int r = 1; r < 30; ++r) {
        SCOPED_TRACE(r);
        Canvas ring(81, 81, false);
        ring.ellipse(40, 40, r, r, ClrRed);
        EXPECT_EQ(ring.rgbAt(40 + r, 40), Red);
        EXPECT_EQ(ring.rgbAt(40, 40 - r), Red);
        // The inside is looked at from radius 2 on; the search below leaves out radius 1 as well.
        if (r > 1) {
            EXPECT_EQ(ring.rgbAt(40, 40), 0u);
        }
        // From the centre, the dark pels reachable in four directions never
        // meet the canvas's edge.
        std::vector<std::pair<int, int>> todo{{40, 40}};
        std::vector<bool> seen(81 * 81, false);
        bool escaped = false;
        while (!todo.empty() && r > 1) {
            auto [x, y] = todo.back();
            todo.pop_back();
            // Tested before the index into seen is formed, which is valid only for 0 to 80 both
            // ways.
            if (x < 0 || y < 0 || x > 80 || y > 80) {
                escaped = true;
                break;
            }
            // A pel can be put on the list by several neighbours. Skipping those seen lets the
            // search end, and skipping lit ones makes the ring a wall.
            if (seen[static_cast<std::size_t>(y * 81 + x)] || ring.rgbAt(x, y) != 0) continue;
            seen[static_cast<std::size_t>(y * 81 + x)] = true;
            // No diagonal steps: ring pels that touch only at their corners count as closed.
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        EXPECT_FALSE(escaped);
        // Black over the red ring: any red left would be a pel that the disc of radius r + 1 fails
        // to cover. The largest disc, radius 30, spans 10 to 70 and is not clipped.
        ring.fillEllipse(40, 40, r + 1, r + 1, ClrBlack);
        EXPECT_TRUE(litPels(ring).empty());
    }
}

TEST(Canvas, BlocksReadAndWrittenWithClipping) {
    Canvas canvas(4, 3, false);
    canvas.setPel(0, 0, ClrRed);
    canvas.setPel(3, 2, ClrWhite);
    // Rows from the bottom; outside reads black.
    const std::vector<std::uint32_t> block = canvas.readBlock({-1, 0, 2, 4});
    EXPECT_EQ(block, (std::vector<std::uint32_t>{0, Red, 0, 0, 0, 0, 0, 0}));
    const std::vector<std::uint32_t> corner = canvas.readBlock({3, 2, 1, 1});
    EXPECT_EQ(corner, (std::vector<std::uint32_t>{0xFFFFFF}));
    // Clears the marks of the two pels set above, so that the next check speaks for the block
    // alone.
    canvas.takeDirty();
    // Written over the right edge: the part on the canvas lands, and only
    // tiles that changed become dirty.
    const std::uint32_t pixels[] = {Red, Red, 0, Red};
    // The last argument is the step between rows in pixels. Column 3 gets the first value of each
    // row, red below and black above; the second values would land at x 4 and are dropped.
    canvas.writeBlock(3, 0, 2, 2, pixels, 2);
    EXPECT_EQ(canvas.rgbAt(3, 0), Red);
    EXPECT_EQ(canvas.rgbAt(3, 1), 0u);
    EXPECT_FALSE(canvas.takeDirty().empty());
    // The same red once more over (3, 0): writing an equal value marks nothing.
    canvas.writeBlock(3, 0, 1, 1, pixels, 1);
    EXPECT_TRUE(canvas.takeDirty().empty());
}

TEST(Canvas, TextMaskSitsOnItsBaseline) {
    TextMask mask{.width = 2, .height = 3, .ascent = 2, .on = {1, 0, 0, 1, 1, 1}};
    Canvas canvas(5, 5, false);
    // With ascent 2 and the baseline at y 2, mask row r lands at y 3 - r. Row 0 lights (1, 3), row
    // 1 lights (2, 2), and row 2 lights both pels at y 1.
    canvas.drawMask(1, 2, mask, ClrRed);
    // Row 0 of the mask above the baseline, row 1 on it, row 2 below.
    EXPECT_EQ(litPels(canvas), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {1, 3}}));
}

}  // namespace
}  // namespace quillo
