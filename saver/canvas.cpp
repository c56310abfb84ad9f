/*
 * Keeps the saver's picture in memory as 24-bit pels and remembers which tiles of it a reader has
 * yet to show. Drawing calls turn a colour number into an RGB value, clip to the canvas, and under
 * lock_ write what differs and flag the tiles touched. The first flag after a clean state runs the
 * dirty hook; the reader then collects the flagged tiles as rectangles, which clears them, and
 * fetches pels row by row. Coordinates count from the lower-left corner, while pels_ holds the top
 * row first. A canvas known to be of one colour can be refilled without writing its pels.
 */
#include "saver/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "saver/palette.h"

namespace quillo {

namespace {

// Rounds up, so a strip narrower than a tile at the right or top edge still has a tile: TileSize +
// 1 pels need 2.
int tilesFor(int pels) { return (pels + Canvas::TileSize - 1) / Canvas::TileSize; }

}  // namespace

// Half the width of each row of an ellipse, lowest row first: the row dy from the centre is at
// index dy + ry and covers cx - half to cx + half. Radii 2 and 2 give 0, 2, 2, 2, 0; for dy = 1
// that is 2 * sqrt(0.75) = 1.73, rounded to 2. A negative radius gives an empty list.
std::vector<int> ellipseSpans(int rx, int ry) {
    if (rx < 0 || ry < 0) return {};
    std::vector<int> spans(static_cast<std::size_t>(2 * ry + 1));
    for (int dy = -ry; dy <= ry; ++dy) {
        // A flat ellipse has only the row dy = 0; taking 1.0 there avoids 0 / 0 and gives it the
        // full half width rx.
        const double part = ry == 0 ? 1.0 : 1.0 - (double(dy) * dy) / (double(ry) * ry);
        spans[static_cast<std::size_t>(dy + ry)] = static_cast<int>(std::floor(rx * std::sqrt(std::max(part, 0.0)) + 0.5));
    }
    return spans;
}

// Negative sizes become 0. The vectors and tile counts are worked out from the members, not the
// parameters, so width_ and height_ must stay declared ahead of them.
Canvas::Canvas(int width, int height, bool deepColour)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      deepColour_(deepColour),
      pels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0),
      tilesX_(tilesFor(width_)),
      tilesY_(tilesFor(height_)),
      dirtyTiles_(static_cast<std::size_t>(tilesX_) * static_cast<std::size_t>(tilesY_), 0) {}

std::uint32_t Canvas::rgbOf(int colour) const {
    // The test for a positive number matters: a negative colour number can have the flag's bit set
    // as well, and must not be read as an RGB value.
    if ((colour & RgbColourFlag) != 0 && colour > 0) return static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
    // Black and white bypass the palette, so they are the same with and without deep colour.
    if (colour == ClrBlack || colour == ClrWhite) return standardColourRgb(colour);
    return deepColour_ ? paletteRgb(colour) : standardColourRgb(colour);
}

// Runs the hook only on the change from clean to dirty; further marks are silent until clearDirty.
// The drawing call still holds lock_ while the hook runs.
void Canvas::becameDirty() {
    if (!anyDirty_.exchange(true, std::memory_order_acq_rel) && dirtyHook_) dirtyHook_();
}

void Canvas::markTile(int x, int y) {
    dirtyTiles_[static_cast<std::size_t>(y / TileSize * tilesX_ + x / TileSize)] |= TileChanged;
    becameDirty();
}

// Both corners are inclusive and must lie on the canvas, since nothing is clipped here. Kinds are
// or-ed in, so a tile can be both changed and marked.
void Canvas::markTiles(int x0, int y0, int x1, int y1, std::uint8_t kind) {
    for (int ty = y0 / TileSize; ty <= y1 / TileSize; ++ty)
        for (int tx = x0 / TileSize; tx <= x1 / TileSize; ++tx)
            dirtyTiles_[static_cast<std::size_t>(ty * tilesX_ + tx)] |= kind;
    becameDirty();
}

// Carries out the whole-canvas fill that fill() put off. It writes pels_ although const, so
// readers that settle need lock_ just as writers do.
void Canvas::settleFill() const {
    std::fill(pels_.begin(), pels_.end(), uniformRgb_);
    fillPending_ = false;
}

// The caller holds lock_. Gives true only if the pel took a new colour; drawing the same colour
// again leaves the tile clean and uniform_ as it was.
bool Canvas::putPel(int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    std::uint32_t& pel = rowAt(y)[x];
    if (pel == rgb) return false;
    pel = rgb;
    uniform_ = false;
    markTile(x, y);
    return true;
}

void Canvas::fill(const PelRect& rect, int colour) {
    const std::uint32_t rgb = rgbOf(colour);
    // In 64 bits: a rectangle reaching past the largest int is still clipped.
    const auto clip = [](std::int64_t low, std::int64_t size, int limit, int& from, int& to) {
        // Gives a half-open range: on a canvas 100 wide, x = -5 with cx = 20 becomes 0 to 15. A
        // negative size counts as empty.
        from = static_cast<int>(std::clamp<std::int64_t>(low, 0, limit));
        to = static_cast<int>(std::clamp<std::int64_t>(low + std::max<std::int64_t>(size, 0), 0, limit));
    };
    int x0, x1, y0, y1;
    clip(rect.x, rect.cx, width_, x0, x1);
    clip(rect.y, rect.cy, height_, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;
    const bool whole = x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_;
    std::lock_guard guard(lock_);
    if (whole && uniform_) {
        // The same colour again dirties nothing, so the reader has nothing to redraw.
        if (uniformRgb_ == rgb) return;
        // Written when something looks at the pels.
        fillPending_ = true;
        // The tiles are flagged now although the pels are not yet written; otherwise the reader
        // would not learn of the new colour.
        markTiles(0, 0, width_ - 1, height_ - 1);
        uniformRgb_ = rgb;
        return;
    }
    bool changed = false;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = rowAt(y);
        for (int from = x0; from < x1;) {
            // Stops at the next tile border, so each piece lies in one tile: from TileSize + 3 the
            // piece ends at 2 * TileSize.
            const int to = std::min(x1, (from / TileSize + 1) * TileSize);
            // Only the part of the tile's row from the first pel that differs
            // is written; a tile none of whose pels differ stays clean.
            std::uint32_t* first = std::find_if(row + from, row + to, [rgb](std::uint32_t pel) { return pel != rgb; });
            if (first != row + to) {
                std::fill(first, row + to, rgb);
                markTile(from, y);
                changed = true;
            }
            from = to;
        }
    }
    if (whole) {
        // Holds even if no pel changed, as the loop has just found every pel to be of this colour.
        // From here on whole fills take the short way above.
        uniform_ = true;
        uniformRgb_ = rgb;
    } else if (changed) {
        uniform_ = false;
    }
}

// Bresenham's line, both ends included. From (0,0) to (3,1) it draws (0,0), (1,0), (2,1), (3,1). A
// width of 2 or more draws a 2 x 2 block at each point, with the point as its lower-left pel.
void Canvas::line(int x1, int y1, int x2, int y2, int colour, int width) {
    const bool thick = width >= 2;
    // Both end points on the same side beyond an edge: nothing to draw.
    const int reach = thick ? 1 : 0;
    // A thick line at x = -1 still covers column 0, hence the reach on the left and bottom. The
    // right and top need none, because the block grows away from the canvas there.
    if ((x1 < -reach && x2 < -reach) || (y1 < -reach && y2 < -reach) || (x1 >= width_ && x2 >= width_) ||
        (y1 >= height_ && y2 >= height_))
        return;
    const std::uint32_t rgb = rgbOf(colour);
    std::lock_guard guard(lock_);
    std::int64_t x = x1, y = y1;
    const std::int64_t dx = std::abs(std::int64_t{x2} - x1), dy = -std::abs(std::int64_t{y2} - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    std::int64_t err = dx + dy;
    // The line is walked from its true end points, even outside the canvas, and putPel drops what
    // does not fit; so the visible part has the slope of the whole line.
    for (;;) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        putPel(px, py, rgb);
        if (thick) {
            putPel(px + 1, py, rgb);
            putPel(px, py + 1, rgb);
            putPel(px + 1, py + 1, rgb);
        }
        if (x == x2 && y == y2) break;
        // Taken once, before err changes: both tests below must see the same value, and when both
        // hold the step is diagonal.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::setPel(int x, int y, int colour) {
    const std::uint32_t rgb = rgbOf(colour);
    std::lock_guard guard(lock_);
    putPel(x, y, rgb);
}

void Canvas::fillEllipse(int cx, int cy, int rx, int ry, int colour) {
    if (rx < 0 || ry < 0) return;
    const std::uint32_t rgb = rgbOf(colour);
    const std::vector<int> spans = ellipseSpans(rx, ry);
    std::lock_guard guard(lock_);
    for (int dy = -ry; dy <= ry; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= height_) continue;
        const int half = spans[static_cast<std::size_t>(dy + ry)];
        // The end is exclusive: centre 2 with half 5 gives 0 to 8. For a row wholly beside the
        // canvas, from is not below end and the loop does nothing.
        const int from = std::max(cx - half, 0), end = std::min(cx + half, width_ - 1) + 1;
        // Tile by tile, from the first pel that differs: filling over what
        // is already there (a disc grown ring by ring) costs only the look.
        std::uint32_t* row = rowAt(y);
        for (int x = from; x < end;) {
            const int to = std::min(end, (x / TileSize + 1) * TileSize);
            std::uint32_t* first = std::find_if(row + x, row + to, [rgb](std::uint32_t pel) { return pel != rgb; });
            if (first != row + to) {
                std::fill(first, row + to, rgb);
                markTile(x, y);
                uniform_ = false;
            }
            x = to;
        }
    }
}

// Outlines the shape fillEllipse fills, from the same spans, so the ring lies exactly on the
// disc's edge.
void Canvas::ellipse(int cx, int cy, int rx, int ry, int colour) {
    if (rx < 0 || ry < 0) return;
    const std::uint32_t rgb = rgbOf(colour);
    const std::vector<int> spans = ellipseSpans(rx, ry);
    const auto span = [&](int dy) { return dy < -ry || dy > ry ? -1 : spans[static_cast<std::size_t>(dy + ry)]; };
    std::lock_guard guard(lock_);
    for (int dy = -ry; dy <= ry; ++dy) {
        // The pels of the row whose neighbour above or below lies outside:
        // from just past the narrower neighbouring row to the row's end.
        const int half = span(dy);
        // Rows beyond the ellipse count as -1, so the lowest and highest rows are drawn from the
        // centre out. With radii 2 and 2, row -1 has half 2 and neighbours 0 and 2, so dx runs
        // from 1 to 2; row 0 has inner 3 cut to 2, which leaves its end pels.
        const int inner = std::min(std::min(span(dy - 1), span(dy + 1)) + 1, half);
        for (int dx = inner; dx <= half; ++dx) {
            putPel(cx - dx, cy + dy, rgb);
            putPel(cx + dx, cy + dy, rgb);
        }
    }
}

// Pels that are off in the mask keep what is under them. A mask with fewer entries than its size
// calls for is not drawn, since the loop would read past its end.
void Canvas::drawMask(int x, int y, const TextMask& mask, int colour) {
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.on.size() < static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height))
        return;
    const std::uint32_t rgb = rgbOf(colour);
    std::lock_guard guard(lock_);
    for (int row = 0; row < mask.height; ++row) {
        const std::uint8_t* on = mask.on.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(mask.width);
        // Mask rows run downwards from the top. With y = 100 and ascent 10, row 0 lands on 109,
        // row 9 on 100 and row 10 on 99.
        const int py = y + mask.ascent - 1 - row;
        if (py < 0 || py >= height_) continue;
        for (int col = 0; col < mask.width; ++col)
            if (on[col] != 0) putPel(x + col, py, rgb);
    }
}

// The block has the size asked for, lowest row first, with 0 for pels outside the canvas.
// writeBlock takes this layout back with stride cx.
std::vector<std::uint32_t> Canvas::readBlock(const PelRect& rect) const {
    const int cx = std::max(rect.cx, 0), cy = std::max(rect.cy, 0);
    std::vector<std::uint32_t> block(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    std::lock_guard guard(lock_);
    settle();
    for (int j = 0; j < cy; ++j) {
        const std::int64_t y = std::int64_t{rect.y} + j;
        if (y < 0 || y >= height_) continue;
        const std::uint32_t* row = pels_.data() + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_);
        const std::int64_t from = std::max<std::int64_t>(rect.x, 0), to = std::min<std::int64_t>(std::int64_t{rect.x} + cx, width_);
        for (std::int64_t x = from; x < to; ++x)
            block[static_cast<std::size_t>(j) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x - rect.x)] =
                row[x];
    }
    return block;
}

// Row j of the source goes to y + j, so its rows run upwards; stride is the distance between them
// in pels.
void Canvas::writeBlock(int x, int y, int cx, int cy, const std::uint32_t* pixels, int stride) {
    if (pixels == nullptr || cx <= 0 || cy <= 0) return;
    const int first = static_cast<int>(std::max<std::int64_t>(x, 0));
    const int last = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + cx, width_));
    if (first >= last) return;
    std::lock_guard guard(lock_);
    for (int j = 0; j < cy; ++j) {
        const std::int64_t py = std::int64_t{y} + j;
        if (py < 0 || py >= height_) continue;
        // Skips the source pels cut off at the left: with x = -3 the first one used is the fourth
        // of the row.
        const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(j) * stride + (first - std::int64_t{x});
        std::uint32_t* row = rowAt(static_cast<int>(py));
        // A tile's part of the row at a time, marked once if any pel of it
        // changed (a pel written with its own colour stays as it was).
        for (int at = first; at < last;) {
            const int to = std::min(last, (at / TileSize + 1) * TileSize);
            const std::uint32_t* const end = from + (to - at);
            // The source's top byte is ignored here as in the copy; comparing it would make equal
            // pels look changed.
            if (!std::equal(from, end, row + at, [](std::uint32_t pel, std::uint32_t there) {
                    return (pel & 0xFFFFFFu) == there;
                })) {
                std::transform(from, end, row + at, [](std::uint32_t pel) { return pel & 0xFFFFFFu; });
                markTile(at, static_cast<int>(py));
                uniform_ = false;
            }
            from = end;
            at = to;
        }
    }
}

std::uint32_t Canvas::rgbAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::lock_guard guard(lock_);
    settle();
    return pels_[static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void Canvas::setRgb(int x, int y, std::uint32_t rgb) {
    std::lock_guard guard(lock_);
    putPel(x, y, rgb & 0xFFFFFFu);
}

// Takes a picture whose top row comes first, unlike writeBlock. One larger than the canvas loses
// its right and bottom parts, while its rows are still stepped by its own width.
void Canvas::load(const std::uint32_t* pixels, int width, int height) {
    const int columns = std::clamp(width, 0, width_);
    const int rows = std::clamp(height, 0, height_);
    std::lock_guard guard(lock_);
    settle();  // a smaller picture leaves the rest as it was
    for (int row = 0; row < rows; ++row) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        std::uint32_t* to = pels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
        std::transform(from, from + columns, to, [](std::uint32_t pel) { return pel & 0xFFFFFFu; });
    }
    uniform_ = false;
    // An empty canvas has no tiles, yet markTiles with corners of -1 would still reach for tile 0,
    // because -1 / TileSize is 0.
    if (width_ > 0 && height_ > 0) markTiles(0, 0, width_ - 1, height_ - 1);
}

// Has an area shown again though none of its pels changed; takeChanges reports such tiles apart
// from the changed ones.
void Canvas::markDirty(const PelRect& rect) {
    const std::int64_t x0 = std::max<std::int64_t>(rect.x, 0), y0 = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{rect.x} + rect.cx, width_) - 1;
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{rect.y} + rect.cy, height_) - 1;
    if (x0 > x1 || y0 > y1) return;
    std::lock_guard guard(lock_);
    markTiles(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), TileMarked);
}

// Covers the wanted tiles exactly, without overlap. If columns 1 and 2 are wanted in tile rows 0
// and 1, and columns 1 to 3 in row 2, the result is two rectangles: only runs with equal columns
// are joined.
template <class Wanted>
std::vector<PelRect> Canvas::rectsOf(Wanted wanted) const {
    std::vector<PelRect> rects;
    // Runs of wanted tiles in a row; a run with the same columns as one of
    // the row below grows that rectangle upwards.
    struct Run {
        int from, to;  // tile columns, `to` exclusive
        // An index rather than a pointer, because rects may move its elements as it grows.
        std::size_t rect;
    };
    std::vector<Run> below, here;
    for (int ty = 0; ty < tilesY_; ++ty) {
        here.clear();
        const std::uint8_t* row = dirtyTiles_.data() + static_cast<std::size_t>(ty * tilesX_);
        for (int tx = 0; tx < tilesX_;) {
            if (!wanted(row[tx])) {
                ++tx;
                continue;
            }
            const int from = tx;
            while (tx < tilesX_ && wanted(row[tx])) ++tx;
            const int top = std::min((ty + 1) * TileSize, height_);
            const auto same = std::find_if(below.begin(), below.end(),
                                           [&](const Run& r) { return r.from == from && r.to == tx; });
            std::size_t index;
            if (same != below.end()) {
                index = same->rect;
                rects[index].cy = top - rects[index].y;
            } else {
                index = rects.size();
                const int x = from * TileSize;
                rects.push_back({x, ty * TileSize, std::min(tx * TileSize, width_) - x, top - ty * TileSize});
            }
            here.push_back({from, tx, index});
        }
        // Only the row just done can be continued, so a row without the run ends its rectangle.
        std::swap(below, here);
    }
    return rects;
}

// Resetting anyDirty_ is what lets the next mark run the hook again.
void Canvas::clearDirty() {
    std::fill(dirtyTiles_.begin(), dirtyTiles_.end(), 0);
    anyDirty_.store(false, std::memory_order_release);
}

// Gives changed and marked tiles together. It takes no lock itself, so the caller must keep
// drawing out meanwhile; the same goes for takeChanges and rowFromTop.
std::vector<PelRect> Canvas::takeDirty() {
    if (!anyDirty_.load(std::memory_order_acquire)) return {};
    std::vector<PelRect> rects = rectsOf([](std::uint8_t tile) { return tile != 0; });
    clearDirty();
    return rects;
}

// Clears the same flags as takeDirty, so what one has taken the other no longer sees. The uniform
// colour is filled in even when nothing is dirty.
CanvasChanges Canvas::takeChanges() {
    CanvasChanges changes;
    changes.uniform = uniform_;
    changes.uniformRgb = uniformRgb_;
    if (!anyDirty_.load(std::memory_order_acquire)) return changes;
    changes.changed = rectsOf([](std::uint8_t tile) { return (tile & TileChanged) != 0; });
    // Equality, not a bit test: a tile both changed and marked is reported as changed only.
    changes.marked = rectsOf([](std::uint8_t tile) { return tile == TileMarked; });
    clearDirty();
    return changes;
}

// Counts rows from the top, as they are stored, and settles a put-off fill first. topRow is not
// checked and must be from 0 to the height less 1.
const std::uint32_t* Canvas::rowFromTop(int topRow) const {
    settle();
    return pels_.data() + static_cast<std::size_t>(topRow) * static_cast<std::size_t>(width_);
}

}  // namespace quillo
