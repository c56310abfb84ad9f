/*
 * Translates between what the setup controls show and what Settings stores. Part sizes are kept as
 * list positions, corners as pel coordinates, so a stored corner is recognised only on a screen of
 * the size it was chosen for.
 */
#include "core/setup_choices.h"

namespace quillo {

int puzzleCellSize(int t) {
    return t >= 0 && t < static_cast<int>(PuzzleCellSizes.size()) ? PuzzleCellSizes[static_cast<std::size_t>(t)] : 60;
}

PartSizeChoices partSizeChoices(std::uint16_t puzzlePartSize) {
    // The labels are the sizes themselves, in both languages.
    static constexpr std::array<const char*, PartSizeEntryCount> Entries{"Random", "4",  "8",  "16",  "32",
                                                                          "40",     "60", "80", "100", "120"};
    // Entry 0 is "Random", so a stored value is one above its index in PuzzleCellSizes: 6 selects
    // "60", which is PuzzleCellSizes[5].
    const int selected = puzzlePartSize < PartSizeEntryCount ? puzzlePartSize : -1;
    return {Entries, selected};
}

std::uint16_t storedPartSize(int selected) {
    return static_cast<std::uint16_t>(selected >= 0 && selected < static_cast<int>(PartSizeEntryCount) ? selected : 0);
}

ScreenPoint cornerPoint(Corner corner, int width, int height) {
    // Pels count from 0, so an 800 by 600 screen has its top right corner at (799, 599).
    const std::int32_t right = width - 1;
    const std::int32_t top = height - 1;
    switch (corner) {
    case Corner::TopLeft: return {0, top};
    case Corner::TopRight: return {right, top};
    case Corner::BottomLeft: return {0, 0};
    case Corner::BottomRight: return {right, 0};
    }
    return {};
}

std::optional<Corner> cornerAt(ScreenPoint point, int width, int height) {
    for (int i = 0; i < CornerCount; ++i) {
        const auto corner = static_cast<Corner>(i);
        if (cornerPoint(corner, width, height) == point) return corner;
    }
    return std::nullopt;
}

void storeCorners(Settings& settings, std::optional<Corner> activate, std::optional<Corner> block, int width,
                  int height) {
    if (activate) {
        const ScreenPoint p = cornerPoint(*activate, width, height);
        settings.activateCornerX = p.x;
        settings.activateCornerY = p.y;
    }
    if (block) {
        const ScreenPoint p = cornerPoint(*block, width, height);
        settings.blockCornerX = p.x;
        settings.blockCornerY = p.y;
    }
    // Compares the stored points after both updates, so a newly chosen activate corner also
    // displaces a block corner kept from before. The activate corner stays.
    if (settings.blockCornerX == settings.activateCornerX && settings.blockCornerY == settings.activateCornerY) {
        settings.blockCornerX = NoCorner;
        settings.blockCornerY = NoCorner;
    }
}

}  // namespace quillo
