// Puzzle: the desktop picture cut into square cells by a black grid, and one
// cell after another sliding pel by pel into a wandering black gap, as in a
// sliding-tile puzzle. Each step is one move, paced by the distance the cell
// slides; with "Langsam" every pel of the slide waits a millisecond.
#include "saver/puzzle_saver.h"

#include <array>
#include <thread>
#include <vector>

#include "core/random.h"
#include "core/setup_choices.h"
#include "saver/animation.h"
#include "saver/palette.h"
#include "saver/step_rates.h"

namespace quillo {

int puzzleCellSizeFor(std::uint16_t partSize) {
    int t = partSize == 0 ? randomValue() % 7 : partSize - 1;
    if (t < 4) {
        const int r = randomValue() % 2;
        if (r == 0 && partSize == 0) t += 5;
    }
    return puzzleCellSize(t);
}

PuzzleMove puzzleMove(int d, int& lastCode, int holeX, int holeY, int size, int width, int height) {
    struct Code {
        PuzzleMove move;
        int undo;
    };
    static constexpr std::array<Code, 4> Codes{{{{0, 1}, 1}, {{0, -1}, 0}, {{1, 0}, 3}, {{-1, 0}, 2}}};
    if (d == lastCode) d = (d + 1) % 4;
    const Code& code = Codes[static_cast<std::size_t>(d)];
    lastCode = code.undo;
    PuzzleMove move = code.move;
    if (holeX < size && move.dx == -1) move.dx = 1;
    if (holeX + move.dx * size > width - size) move.dx = -move.dx;
    if (holeY < size && move.dy == -1) move.dy = 1;
    if (holeY + move.dy * size > height - size) move.dy = -move.dy;
    return move;
}

PuzzleState startPuzzle(int width, int height, std::uint16_t partSize, bool slow) {
    PuzzleState state;
    state.width = width;
    state.height = height;
    state.slow = slow;
    state.size = puzzleCellSizeFor(partSize);
    state.holeX = (width / state.size / 2) * state.size;
    state.holeY = (height / state.size / 2) * state.size;
    state.lastCode = PuzzleNoLastCode;
    return state;
}

PuzzleSlide nextPuzzleSlide(PuzzleState& state, int d) {
    const PuzzleSlide slide{
        state.holeX, state.holeY,
        puzzleMove(d, state.lastCode, state.holeX, state.holeY, state.size, state.width, state.height)};
    state.holeX += slide.move.dx * state.size;
    state.holeY += slide.move.dy * state.size;
    return slide;
}

std::chrono::microseconds puzzlePause(int size) {
    constexpr long long MicrosecondsPerSecond = 1'000'000;
    return std::chrono::microseconds{size * MicrosecondsPerSecond / PuzzleSpeed};
}

namespace {

class PuzzleSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        state_ = startPuzzle(canvas.width(), canvas.height(), context.settings.puzzlePartSize,
                             context.settings.puzzleSlow == 1);
        const int size = state_.size, width = state_.width, height = state_.height;
        for (int x = 0; x < width; x += size) canvas.line(x, 0, x, height, ClrBlack);
        for (int y = 0; y < height; y += size) canvas.line(0, y, width, y, ClrBlack);
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const PuzzleSlide slide = nextPuzzleSlide(state_, randomValue() % 4);
        const int size = state_.size, side = size + 1;
        const int dx = slide.move.dx, dy = slide.move.dy;
        // The cell with the grid lines on all four of its sides.
        const std::vector<std::uint32_t> square =
            canvas.readBlock({slide.holeX + dx * size, slide.holeY + dy * size, side, side});
        // Each copy stands one pel nearer the gap than the last; the line on
        // its trailing side stays behind each time, so the cell it leaves
        // ends black: the new gap.
        for (int k = size; k >= 0; --k) {
            canvas.writeBlock(slide.holeX + dx * k, slide.holeY + dy * k, side, side, square.data(), side);
            if (state_.slow) std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        return puzzlePause(size);
    }

private:
    PuzzleState state_;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 7,
    .label = "Puzzle",
    .surface = SaverSurface::Desktop,
    .settings = {{&Settings::puzzlePartSize, 0, 9}, {&Settings::puzzleSlow, 0, 1}},
    .make = [] { return std::make_unique<PuzzleSaver>(); },
});

}  // namespace

}  // namespace quillo
