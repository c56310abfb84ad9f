// The Puzzle saver's state and its decisions without a canvas: the cell size
// a run takes, where the gap starts, and the direction of each move of the
// gap.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillo {

// No move yet: every direction may come first.
inline constexpr int PuzzleNoLastCode = 15;

// The cell edge in pels for puzzlePartSize (0 random, 1..9 the setup's
// choices 4 .. 120), drawing from the generator as a run's start does: for
// 0 one value for the choice; then, for the four smallest choices, one more
// value, which with 0 turns them into the larger sizes half the time. So
// with 0, 60 and 80 come with 3 chances in 14, 40 with 2 and the others
// with 1.
int puzzleCellSizeFor(std::uint16_t partSize);

// Where the cell that moves next lies, seen from the gap: one of (0, 1),
// (0, -1), (1, 0), (-1, 0).
struct PuzzleMove {
    int dx = 0;
    int dy = 0;

    bool operator==(const PuzzleMove&) const = default;
};

// The move for the drawn value `d` (0..3), with the gap's lower-left corner
// at (holeX, holeY) on a screen of width x height in cells of `size`: a d
// equal to lastCode (the code that would undo the last move) is taken as
// the next code; lastCode becomes the code that undoes this d. Then a cell
// that would lie beyond the screen is taken from the opposite side instead;
// that correction leaves lastCode as it is.
PuzzleMove puzzleMove(int d, int& lastCode, int holeX, int holeY, int size, int width, int height);

// What a run keeps.
struct PuzzleState {
    int width = 0;  // the screen's
    int height = 0;
    int size = 60;  // the cell edge in pels
    bool slow = false;  // "Langsam": a millisecond after every pel of a slide
    int holeX = 0;  // the gap's lower-left corner, whole cells from the screen's
    int holeY = 0;
    int lastCode = PuzzleNoLastCode;
};

// A run's start on a screen of `width` x `height`: the cell size for
// `partSize` (from the generator as puzzleCellSizeFor draws), the gap in the
// middle cell (half the whole columns and rows, cut down), no move yet.
PuzzleState startPuzzle(int width, int height, std::uint16_t partSize, bool slow);

// One move of the gap for the drawn value `d` (0..3): the cell at
// (holeX + dx * size, holeY + dy * size) slides into the gap at (holeX,
// holeY), and its place becomes the gap.
struct PuzzleSlide {
    int holeX = 0;  // the gap the cell slides into
    int holeY = 0;
    PuzzleMove move;

    bool operator==(const PuzzleSlide&) const = default;
};
PuzzleSlide nextPuzzleSlide(PuzzleState& state, int d);

// The pause after a move of a cell of `size`: the time the cell's slide of
// `size` pels takes at PuzzleSpeed, whole microseconds cut down; the same
// after the slower slide of "Langsam".
std::chrono::microseconds puzzlePause(int size);

}  // namespace quillo
