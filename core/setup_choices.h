// What the setup dialog decides without a window: the Puzzle's part sizes in
// its drop-down, the four screen corners and which of them a stored point
// is, and how the chosen corners go into Settings. (Its saver column comes
// from the animation registry, saver/animation.h.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/settings.h"

namespace quillo {

// The Puzzle saver's part sizes in pels, by choice: puzzlePartSize 1..9
// choose entries 0..8, and 0 lets the saver choose at random.
inline constexpr std::array<int, 9> PuzzleCellSizes{4, 8, 16, 32, 40, 60, 80, 100, 120};

// The cell edge for the Puzzle saver's choice `t` (an index into
// PuzzleCellSizes); any other value gives 60.
int puzzleCellSize(int t);

// The part-size drop-down: "Random", then the sizes, and the entry selected
// for a stored puzzlePartSize (-1, none, for a value beyond the list).
inline constexpr std::size_t PartSizeEntryCount = PuzzleCellSizes.size() + 1;
struct PartSizeChoices {
    std::array<const char*, PartSizeEntryCount> entries;
    int selected;
};
PartSizeChoices partSizeChoices(std::uint16_t puzzlePartSize);

// The puzzlePartSize that OK stores for the drop-down's selection: its
// index, or 0 ("Random") when nothing is selected.
std::uint16_t storedPartSize(int selected);

// The corners in the order of their radio buttons: top row left and right,
// then bottom row left and right.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
inline constexpr int CornerCount = 4;

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

// The corner's pel on a screen of `width` by `height`, origin at the lower left.
ScreenPoint cornerPoint(Corner corner, int width, int height);

// The corner that `point` is on that screen; none for NoCorner or a point
// that no corner of this screen size has (as after a change of screen size).
std::optional<Corner> cornerAt(ScreenPoint point, int width, int height);

// The corners as OK stores them: a chosen corner replaces the stored point,
// no choice keeps it; a block corner on the activate corner becomes
// (NoCorner, NoCorner), since the pointer cannot both start and block the saver.
void storeCorners(Settings& settings, std::optional<Corner> activate, std::optional<Corner> block, int width,
                  int height);

}  // namespace quillo
