// Seeded runs of Lines, Eyes, Splines and Puzzle draw the very pels they always
// drew: a digest of the canvas after many steps, and one of the pauses the
// steps returned, against the digests of the same runs recorded once. The
// animations' own tests say what each rule is; this one holds a reworking of
// their code to the same pels and the same pauses. A change meant to alter
// what a run draws records its new digests here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/palette.h"
#include "saver/splines_saver.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

// FNV-1a over 32-bit words.
struct Digest {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFFu;
            value *= 1099511628211ull;
        }
    }
};

// A picture for the desktop savers: no black pel, every pel's colour its own.
void loadPicture(Canvas& canvas) {
    std::vector<std::uint32_t> rows;
    for (int row = 0; row < canvas.height(); ++row)
        for (int x = 0; x < canvas.width(); ++x)
            rows.push_back(0x800000u | (static_cast<std::uint32_t>(x) << 10) |
                           static_cast<std::uint32_t>(canvas.height() - 1 - row));
    canvas.load(rows.data(), canvas.width(), canvas.height());
}

struct SeededRun {
    const char* shows;
    int number;
    bool deep;
    int width, height;
    unsigned seed;
    int steps;
    std::uint16_t setting;  // eyesCount for Eyes, puzzlePartSize for Puzzle
    std::uint64_t pels;     // the canvas after the last step
    std::uint64_t pauses;   // every step's pause, in order
};

std::pair<std::uint64_t, std::uint64_t> replay(const SeededRun& run) {
    Canvas canvas(run.width, run.height, run.deep);
    loadPicture(canvas);
    seedRandom(run.seed);
    auto animation = make(run.number);
    SaverContext context = contextFor(canvas);
    context.settings.eyesCount = run.setting;
    context.settings.puzzlePartSize = run.setting;
    animation->start(canvas, context);
    Digest pauses;
    for (int step = 0; step < run.steps; ++step) pauses.add(static_cast<std::uint64_t>(animation->step(canvas).count()));
    animation->end();
    Digest pels;
    for (const std::uint32_t rgb : canvas.readBlock({0, 0, run.width, run.height})) pels.add(rgb);
    return {pels.value, pauses.value};
}

TEST(SaverReplay, SeededRunsDrawWhatTheyAlwaysDrew) {
    // Puzzle's pauses go with its cell size: those of cells of 60 are the
    // 200 ms of every move they always were.
    const SeededRun runs[] = {
        {"Lines in the palette", 3, true, 640, 480, 3, 3000, 0, 0xa782aaad35a11365ull, 0x354af5f2754431a5ull},
        {"Lines in the basic colours", 3, false, 301, 199, 4, 3000, 0, 0x3e3f153c76b8d512ull, 0x354af5f2754431a5ull},
        {"Eyes, two pairs", 9, true, 640, 480, 5, 400, 2, 0x431c50f083d5b225ull, 0x4474a08ec2956b65ull},
        {"Eyes, ten pairs", 9, false, 500, 400, 6, 1000, 10, 0xe7a38bb59820741cull, 0x36868937f7811e25ull},
        {"Splines in the palette", 12, true, 640, 480, 7, 300, 0, 0x601ac75c73195448ull, 0x8743c15add6181c5ull},
        {"Splines in the basic colours", 12, false, 333, 222, 8, 300, 0, 0x14dd5ec5c5d6e9f8ull, 0x8743c15add6181c5ull},
        {"Puzzle in cells of 8", 7, true, 250, 170, 9, 600, 2, 0x697ec3344c5054d4ull, 0xcba8eb35064e7d65ull},
        {"Puzzle in cells of 60", 7, true, 640, 480, 10, 100, 6, 0x1eb1b6c4bd0f38ceull, 0x5b5ba6006d19c9a5ull},
        {"Puzzle in random cells", 7, false, 400, 300, 11, 30, 0, 0x72943800c149bddbull, 0x7b9997b7df83c8b5ull},
    };
    // Splines' phase and counter as a program starts with them; its second
    // run goes on from the first.
    const SplinesCarry carry = splinesCarry();
    keepSplinesCarry({});
    for (const SeededRun& run : runs) {
        SCOPED_TRACE(run.shows);
        const auto [pels, pauses] = replay(run);
        EXPECT_EQ(pels, run.pels);
        EXPECT_EQ(pauses, run.pauses);
    }
    keepSplinesCarry(carry);
}

}  // namespace
}  // namespace quillo
