#include "core/setup_choices.h"

namespace quillo {

ScreenPoint cornerPoint(Corner corner, int width, int height) {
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
    if (settings.blockCornerX == settings.activateCornerX && settings.blockCornerY == settings.activateCornerY) {
        settings.blockCornerX = NoCorner;
        settings.blockCornerY = NoCorner;
    }
}

}  // namespace quillo
