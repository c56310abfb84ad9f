// Puzzle: the desktop picture cut into square cells by a black grid, and one
// cell after another sliding pel by pel into a wandering black gap, as in a
// sliding-tile puzzle. Each step is one move; with "Langsam" every pel of
// the slide waits a millisecond.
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

namespace {

class PuzzleSaver final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        lastCode_ = PuzzleNoLastCode;
        width_ = canvas.width();
        height_ = canvas.height();
        slow_ = context.settings.puzzleSlow == 1;
        size_ = puzzleCellSizeFor(context.settings.puzzlePartSize);
        holeX_ = (width_ / size_ / 2) * size_;
        holeY_ = (height_ / size_ / 2) * size_;
        for (int x = 0; x < width_; x += size_) canvas.line(x, 0, x, height_, ClrBlack);
        for (int y = 0; y < height_; y += size_) canvas.line(0, y, width_, y, ClrBlack);
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const PuzzleMove move = puzzleMove(randomValue() % 4, lastCode_, holeX_, holeY_, size_, width_, height_);
        const int side = size_ + 1;
        // The cell with the grid lines on all four of its sides.
        const std::vector<std::uint32_t> square =
            canvas.readBlock({holeX_ + move.dx * size_, holeY_ + move.dy * size_, side, side});
        // Each copy stands one pel nearer the gap than the last; the line on
        // its trailing side stays behind each time, so the cell it leaves
        // ends black: the new gap.
        for (int k = size_; k >= 0; --k) {
            canvas.writeBlock(holeX_ + move.dx * k, holeY_ + move.dy * k, side, side, square.data(), side);
            if (slow_) std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        holeX_ += move.dx * size_;
        holeY_ += move.dy * size_;
        return PuzzleStep;
    }

private:
    int width_ = 0;
    int height_ = 0;
    bool slow_ = false;
    int size_ = 60;
    int holeX_ = 0;
    int holeY_ = 0;
    int lastCode_ = PuzzleNoLastCode;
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
