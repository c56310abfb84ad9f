// The Puzzle saver on an off-screen canvas with a seeded generator: the cell
// size of each choice, the grid, the moves of the gap, and the slide that
// leaves the cell it came from black.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/puzzle_saver.h"

namespace quillo {
namespace {

constexpr int Puzzle = 7;

// A picture with no black pel, every pel's colour its own.
std::uint32_t pictureRgb(int x, int y) {
    return 0x800000u | (static_cast<std::uint32_t>(x) << 10) | static_cast<std::uint32_t>(y);
}

void loadPicture(Canvas& canvas) {
    std::vector<std::uint32_t> rows;
    for (int row = 0; row < canvas.height(); ++row)
        for (int x = 0; x < canvas.width(); ++x) rows.push_back(pictureRgb(x, canvas.height() - 1 - row));
    canvas.load(rows.data(), canvas.width(), canvas.height());
}

std::unique_ptr<Animation> startedPuzzle(Canvas& canvas, std::uint16_t partSize, std::uint32_t slow = 0) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    context.settings.puzzlePartSize = partSize;
    context.settings.puzzleSlow = slow;
    auto puzzle = findAnimation(Puzzle)->make();
    puzzle->start(canvas, context);
    return puzzle;
}

// The whole canvas, rows from the bottom; beyond it black, as it reads.
struct Pels {
    int width;
    int height;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const {
        return x < width && y < height ? rgb[static_cast<std::size_t>(y * width + x)] : 0u;
    }
};
Pels pelsOf(const Canvas& canvas) {
    return {canvas.width(), canvas.height(), canvas.readBlock({0, 0, canvas.width(), canvas.height()})};
}

// The lower-left corners of the cells whose (size + 1)-square, grid lines
// and all, is black.
std::vector<std::pair<int, int>> blackCells(const Pels& pels, int size, int cols, int rows) {
    std::vector<std::pair<int, int>> cells;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            bool black = true;
            for (int y = cy * size; y <= cy * size + size && black; ++y)
                for (int x = cx * size; x <= cx * size + size && black; ++x)
                    if (pels.at(x, y) != 0) black = false;
            if (black) cells.emplace_back(cx * size, cy * size);
        }
    return cells;
}

TEST(PuzzleSaver, EachPartSizeChoiceGivesItsSizeAndDrawsAsTheStartDoes) {
    struct Case {
        std::uint16_t partSize;
        int size;
        int draws;  // values the choice takes from the generator
    };
    const Case cases[] = {{1, 4, 1},  {2, 8, 1},  {3, 16, 1},  {4, 32, 1},  {5, 40, 0},
                          {6, 60, 0}, {7, 80, 0}, {8, 100, 0}, {9, 120, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partSize);
        for (const unsigned seed : {1u, 2u, 3u, 4u}) {
            seedRandom(seed);
            std::vector<int> values(2);
            for (int& v : values) v = randomValue();
            seedRandom(seed);
            EXPECT_EQ(puzzleCellSizeFor(c.partSize), c.size);
            EXPECT_EQ(randomValue(), values[static_cast<std::size_t>(c.draws)]);
        }
        // The run's grid has that spacing: lines at 0 and size, the picture
        // between them.
        seedRandom(1);
        Canvas canvas(250, 250, true);
        loadPicture(canvas);
        auto puzzle = startedPuzzle(canvas, c.partSize);
        const int half = c.size / 2;
        EXPECT_EQ(canvas.rgbAt(c.size, half), 0u);
        EXPECT_EQ(canvas.rgbAt(half, c.size), 0u);
        EXPECT_EQ(canvas.rgbAt(half, half), pictureRgb(half, half));
        EXPECT_EQ(canvas.rgbAt(c.size + half, half), pictureRgb(c.size + half, half));
        puzzle->end();
    }
}

TEST(PuzzleSaver, RandomPartSizeFavoursSixtyAndEighty) {
    // Over many runs in a row: 60 and 80 with 3 chances in 14, 40 with 2,
    // every other size with 1.
    constexpr int Runs = 140000;
    seedRandom(7);
    std::map<int, int> seen;
    for (int run = 0; run < Runs; ++run) ++seen[puzzleCellSizeFor(0)];
    const std::map<int, int> fourteenths{{4, 1},  {8, 1},  {16, 1},  {32, 1}, {40, 2},
                                         {60, 3}, {80, 3}, {100, 1}, {120, 1}};
    ASSERT_EQ(seen.size(), fourteenths.size());
    for (const auto& [size, chances] : fourteenths) {
        const double expected = Runs * chances / 14.0;
        EXPECT_LT(std::abs(seen[size] - expected), expected * 0.03) << size << " came " << seen[size] << " times";
    }
}

TEST(PuzzleSaver, MoveDirectionsTheirUndoCodesAndTheEdges) {
    // Cells of 10 on a screen of 105 x 80: ten whole columns (the last at
    // 90), eight rows (the last at 70).
    struct Case {
        const char* shows;
        int d, lastCode, holeX, holeY;
        PuzzleMove move;
        int lastCodeAfter;
    };
    const Case cases[] = {
        {"0: the cell above", 0, PuzzleNoLastCode, 50, 40, {0, 1}, 1},
        {"1: the cell below", 1, PuzzleNoLastCode, 50, 40, {0, -1}, 0},
        {"2: the cell on the right", 2, PuzzleNoLastCode, 50, 40, {1, 0}, 3},
        {"3: the cell on the left", 3, PuzzleNoLastCode, 50, 40, {-1, 0}, 2},
        {"the code that undoes the last move gives way to the next", 2, 2, 50, 40, {-1, 0}, 2},
        {"... 3 to 0", 3, 3, 50, 40, {0, 1}, 1},
        {"... 0 to 1", 0, 0, 50, 40, {0, -1}, 0},
        {"no cell left of the first column: the right one", 3, PuzzleNoLastCode, 0, 40, {1, 0}, 2},
        {"no whole cell right of the last column: the left one", 2, PuzzleNoLastCode, 90, 40, {-1, 0}, 3},
        {"the last whole column still has one on its left", 2, PuzzleNoLastCode, 80, 40, {1, 0}, 3},
        {"none below the first row: the one above", 1, PuzzleNoLastCode, 50, 0, {0, 1}, 0},
        {"none above the last row: the one below", 0, PuzzleNoLastCode, 50, 70, {0, -1}, 1},
        {"a corner reflects too", 3, 0, 0, 0, {1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        int lastCode = c.lastCode;
        EXPECT_EQ(puzzleMove(c.d, lastCode, c.holeX, c.holeY, 10, 105, 80), c.move);
        EXPECT_EQ(lastCode, c.lastCodeAfter);
    }
}

TEST(PuzzleSaver, AStartPutsTheGapInTheMiddleOfTheWholeCells) {
    struct Case {
        const char* shows;
        int width, height;
        std::uint16_t partSize;
        int size, holeX, holeY;
    };
    const Case cases[] = {
        {"cells of 60 on 1920 x 1080: 32 x 18 cells", 1920, 1080, 6, 60, 960, 540},
        {"an odd count of whole cells, halved and cut down: 10 x 8 of 16", 170, 133, 3, 16, 80, 64},
        {"cells of 120 on 250 x 170: two columns, one row", 250, 170, 9, 120, 120, 0},
        {"cells of 4 on 30 x 9: seven columns, two rows", 30, 9, 1, 4, 12, 4},
        {"no whole cell at all: the corner", 100, 100, 9, 120, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        for (const bool slow : {false, true}) {
            seedRandom(1);
            const PuzzleState state = startPuzzle(c.width, c.height, c.partSize, slow);
            EXPECT_EQ(state.size, c.size);
            EXPECT_EQ(state.holeX, c.holeX);
            EXPECT_EQ(state.holeY, c.holeY);
            EXPECT_EQ(state.width, c.width);
            EXPECT_EQ(state.height, c.height);
            EXPECT_EQ(state.slow, slow);
            EXPECT_EQ(state.lastCode, PuzzleNoLastCode);
        }
    }
}

TEST(PuzzleSaver, AMoveSlidesTheNeighbourIntoTheGapAndLeavesItsPlaceAsTheNewGap) {
    // Cells of 10 on a screen of 105 x 80, as above.
    struct Case {
        const char* shows;
        int holeX, holeY, lastCode, d;
        PuzzleSlide slide;
        int holeXAfter, holeYAfter, lastCodeAfter;
    };
    const Case cases[] = {
        {"the cell above slides down: the gap goes up", 50, 40, PuzzleNoLastCode, 0, {50, 40, {0, 1}}, 50, 50, 1},
        {"the cell on the left slides right: the gap goes left", 50, 40, 0, 3, {50, 40, {-1, 0}}, 40, 40, 2},
        {"no undoing: 1 after 0 gives way to 2", 50, 50, 1, 1, {50, 50, {1, 0}}, 60, 50, 3},
        {"reflected at the top: the gap goes down, the code stays", 50, 70, PuzzleNoLastCode, 0, {50, 70, {0, -1}}, 50,
         60, 1},
        {"reflected at the last whole column", 90, 0, PuzzleNoLastCode, 2, {90, 0, {-1, 0}}, 80, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        PuzzleState state;
        state.width = 105;
        state.height = 80;
        state.size = 10;
        state.holeX = c.holeX;
        state.holeY = c.holeY;
        state.lastCode = c.lastCode;
        EXPECT_EQ(nextPuzzleSlide(state, c.d), c.slide);
        EXPECT_EQ(state.holeX, c.holeXAfter);
        EXPECT_EQ(state.holeY, c.holeYAfter);
        EXPECT_EQ(state.lastCode, c.lastCodeAfter);
    }
}

// A run on a screen of 170 x 133 in cells of 16 (part size 3): ten whole
// columns and eight whole rows, and a strip of the picture beyond them.
class PuzzleRun : public ::testing::Test {
protected:
    static constexpr int W = 170, H = 133, Size = 16, Cols = W / Size, Rows = H / Size;

    void SetUp() override {
        seedRandom(5);
        loadPicture(canvas);
        puzzle = startedPuzzle(canvas, 3);
    }
    void TearDown() override { puzzle->end(); }

    Canvas canvas{W, H, false};
    std::unique_ptr<Animation> puzzle;
};

TEST_F(PuzzleRun, GridLinesReachTheRightAndTopEdgesAndCellsStayInTheWholeOnes) {
    const Pels grid = pelsOf(canvas);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool line = x % Size == 0 || y % Size == 0;
            ASSERT_EQ(grid.at(x, y), line ? 0u : pictureRgb(x, y)) << x << ", " << y;
        }
    // Moves never touch the pels beyond the last whole cells' far lines.
    for (int move = 0; move < 400; ++move) puzzle->step(canvas);
    const Pels after = pelsOf(canvas);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x > Cols * Size || y > Rows * Size) {
                ASSERT_EQ(after.at(x, y), grid.at(x, y)) << x << ", " << y;
            }
}

TEST_F(PuzzleRun, TheGapWandersCellByCellAndTurnsBackOnlyAtAnEdge) {
    // After every move exactly one cell is black: the gap. It starts in
    // the middle.
    std::vector<std::pair<int, int>> holes{{Cols / 2 * Size, Rows / 2 * Size}};
    for (int move = 0; move < 600; ++move) {
        puzzle->step(canvas);
        const std::vector<std::pair<int, int>> black = blackCells(pelsOf(canvas), Size, Cols, Rows);
        ASSERT_EQ(black.size(), 1u) << "after move " << move;
        const auto [x, y] = black.front();
        const auto [lastX, lastY] = holes.back();
        ASSERT_EQ(std::abs(x - lastX) + std::abs(y - lastY), Size) << "after move " << move;
        holes.push_back(black.front());
    }
    const auto atEdge = [](std::pair<int, int> hole) {
        return hole.first == 0 || hole.first == (Cols - 1) * Size || hole.second == 0 ||
               hole.second == (Rows - 1) * Size;
    };
    int turns = 0;
    for (std::size_t i = 2; i < holes.size(); ++i) {
        if (holes[i] != holes[i - 2]) continue;
        // Back where it was before the last move: one of the two moves was
        // reflected at an edge.
        ++turns;
        EXPECT_TRUE(atEdge(holes[i - 2]) || atEdge(holes[i - 1])) << "move " << i - 1;
    }
    EXPECT_GT(turns, 0);  // the edges did turn it back now and then
}

TEST(PuzzleSaver, TheSlideLeavesTheCellItCameFromBlackAsTheNewGap) {
    // 64 x 48 in cells of 16: the gap starts at (32, 16).
    // The first moves of a few seeds go all four ways, the slow ones too.
    constexpr int Size = 16, HoleX = 32, HoleY = 16;
    std::set<std::pair<int, int>> ways;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const std::uint32_t slow = seed % 2;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", slow " << slow);
        seedRandom(seed);
        Canvas canvas(64, 48, true);
        loadPicture(canvas);
        auto puzzle = startedPuzzle(canvas, 3, slow);
        const Pels before = pelsOf(canvas);
        puzzle->step(canvas);
        const Pels after = pelsOf(canvas);
        const std::vector<std::pair<int, int>> black = blackCells(after, Size, 4, 3);
        ASSERT_EQ(black.size(), 1u);
        const auto [fromX, fromY] = black.front();
        ASSERT_EQ(std::abs(fromX - HoleX) + std::abs(fromY - HoleY), Size);
        ways.emplace(fromX - HoleX, fromY - HoleY);
        const auto inSquare = [](int x, int y, int cx, int cy) {
            return x >= cx && x <= cx + Size && y >= cy && y <= cy + Size;
        };
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                SCOPED_TRACE(::testing::Message() << x << ", " << y);
                if (inSquare(x, y, fromX, fromY)) {
                    ASSERT_EQ(after.at(x, y), 0u);
                } else if (inSquare(x, y, HoleX, HoleY)) {
                    // The cell, its grid lines with it, where the gap was.
                    ASSERT_EQ(after.at(x, y), before.at(x - HoleX + fromX, y - HoleY + fromY));
                } else {
                    ASSERT_EQ(after.at(x, y), before.at(x, y));
                }
            }
        puzzle->end();
    }
    EXPECT_EQ(ways.size(), 4u);
}

TEST(PuzzleSaver, AMoveIsFollowedByThePauseItsSlideTakesAtThreeHundredPelsASecond) {
    using std::chrono::microseconds;
    struct Case {
        std::uint16_t partSize;
        int size;
        microseconds pause;
    };
    const Case cases[] = {
        {1, 4, microseconds{13333}},   {2, 8, microseconds{26666}},   {3, 16, microseconds{53333}},
        {4, 32, microseconds{106666}}, {5, 40, microseconds{133333}}, {6, 60, microseconds{200000}},
        {7, 80, microseconds{266666}}, {8, 100, microseconds{333333}}, {9, 120, microseconds{400000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(puzzlePause(c.size), c.pause);
        // Every move of a run waits so, "Langsam" too after its slower
        // slide (tried with the small cells, whose slides are short).
        for (const std::uint32_t slow : {0u, 1u}) {
            if (slow == 1 && c.size > 16) continue;
            seedRandom(2);
            Canvas canvas(250, 250, true);
            auto puzzle = startedPuzzle(canvas, c.partSize, slow);
            for (int move = 0; move < 3; ++move) EXPECT_EQ(puzzle->step(canvas), c.pause) << slow;
            puzzle->end();
        }
    }
}

TEST(PuzzleSaver, EveryCellSizeChangesThePictureAtThePaceOfCellsOfSixty) {
    // The moves' pauses added up as the host waits them: over six seconds
    // the pels the moves change, per second and per pel of the cell's edge,
    // come out alike for small cells and large (the slide covers the same
    // distance a second), not a small share for cells of 8 that hop only as
    // often as cells of 60.
    constexpr int W = 480, H = 360;
    const auto pace = [](std::uint16_t partSize, int size) {
        seedRandom(17);
        Canvas canvas(W, H, true);
        loadPicture(canvas);
        auto puzzle = startedPuzzle(canvas, partSize);
        Pels shown = pelsOf(canvas);
        canvas.takeDirty();
        std::chrono::microseconds waited{0};
        long long changed = 0;
        while (waited < std::chrono::seconds{6}) {
            waited += puzzle->step(canvas);
            // A move changes pels only in the tiles it marks.
            for (const PelRect& rect : canvas.takeDirty())
                for (int y = rect.y; y < rect.y + rect.cy; ++y)
                    for (int x = rect.x; x < rect.x + rect.cx; ++x) {
                        std::uint32_t& pel = shown.rgb[static_cast<std::size_t>(y * W + x)];
                        changed += canvas.rgbAt(x, y) != pel ? 1 : 0;
                        pel = canvas.rgbAt(x, y);
                    }
        }
        puzzle->end();
        EXPECT_EQ(shown.rgb, pelsOf(canvas).rgb);
        return changed / std::chrono::duration<double>(waited).count() / size;
    };
    // Cells of 60 change about 2 * 59 * 59 pels five times a second.
    const double sixty = pace(6, 60);
    EXPECT_GT(sixty, 400.0);
    for (const auto& [partSize, size] : std::map<std::uint16_t, int>{{2, 8}, {3, 16}, {9, 120}}) {
        SCOPED_TRACE(size);
        const double ratio = pace(partSize, size) / sixty;
        EXPECT_GT(ratio, 0.67);
        EXPECT_LT(ratio, 1.5);
    }
}

TEST(PuzzleSaver, IsRegisteredAsADesktopSaverWithItsTwoSettings) {
    const AnimationEntry* entry = findAnimation(Puzzle);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->label, "Puzzle");
    EXPECT_EQ(entry->surface, SaverSurface::Desktop);
    Settings settings;
    settings.puzzlePartSize = 12;
    settings.puzzleSlow = 3;
    clampSettings(settings, entry->settings);
    EXPECT_EQ(settings.puzzlePartSize, 9);
    EXPECT_EQ(settings.puzzleSlow, 1u);
}

}  // namespace
}  // namespace quillo
