// What the setup dialog decides without a window: the saver animations and
// the order in which the dialog lists them, the Puzzle's part sizes in its
// drop-down, the four screen corners and which of them a stored point is,
// and how the chosen corners go into Settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/settings.h"

namespace quillo {

// The fourteen animations by number; element s-1 of saverEnabled belongs to
// animation s. Five of them have options of their own, shown beside their
// check box; the others stand in one column of names.
struct SaverAnimation {
    int number;
    const char* name;  // the same in both languages
    bool hasOptions;
};

inline constexpr std::size_t SaverAnimationCount = 14;

inline constexpr std::array<SaverAnimation, SaverAnimationCount> SaverAnimations{{
    {1, "Black", false},
    {2, "Flying", false},
    {3, "Lines", false},
    {4, "Blink", false},
    {5, "Worms", true},
    {6, "Swarm", true},
    {7, "Puzzle", true},
    {8, "Rain", false},
    {9, "Eyes", true},
    {10, "Torch", true},
    {11, "Acid", false},
    {12, "Splines", false},
    {13, "Blurred", false},
    {14, "Clock", false},
}};

inline constexpr std::size_t SaverColumnLength = [] {
    std::size_t n = 0;
    for (const SaverAnimation& a : SaverAnimations) n += a.hasOptions ? 0 : 1;
    return n;
}();

// The numbers of the animations without options, alphabetically by name:
// the column from top to bottom.
constexpr std::array<int, SaverColumnLength> saverColumn() {
    std::array<int, SaverColumnLength> column{};
    std::size_t n = 0;
    for (const SaverAnimation& a : SaverAnimations) {
        if (a.hasOptions) continue;
        // Insertion by name; the list is short.
        std::size_t at = n++;
        while (at > 0 && std::string_view(a.name) < std::string_view(SaverAnimations[column[at - 1] - 1].name)) {
            column[at] = column[at - 1];
            --at;
        }
        column[at] = a.number;
    }
    return column;
}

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
