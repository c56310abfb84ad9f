// The drawing surface of the saver's animations: an image of the whole
// screen with the origin at the lower-left corner and y growing upwards, and
// the program's colour model (the palette's 112 entries on a deep-colour
// display, the sixteen standard colours otherwise). An animation draws on its
// own thread; the window presents only the parts that changed, so every
// primitive marks the tiles it changed as dirty.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace quillo {

// A rectangle of pels, origin at the lower left: x, y is its lower-left pel.
struct PelRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;

    bool operator==(const PelRect&) const = default;
};

// What changed on a canvas since the presentation last looked, split by
// how it must reach the screen (Canvas::takeChanges).
struct CanvasChanges {
    // The tiles whose pels changed, merged as takeDirty merges them.
    std::vector<PelRect> changed;
    // The tiles only marked (markDirty), none of whose pels changed: what a
    // sprite the window draws left or entered.
    std::vector<PelRect> marked;
    // Every pel of the canvas is `uniformRgb`, as after a fill of the whole
    // canvas: each changed rectangle is a fill of that colour, its pels need
    // no look.
    bool uniform = false;
    std::uint32_t uniformRgb = 0;
};

// A colour value that stands for a 0xRRGGBB value itself in either colour
// model (a standard colour drawn on a deep-colour display, say).
inline constexpr int RgbColourFlag = 0x40000000;
constexpr int rgbColour(std::uint32_t rgb) { return RgbColourFlag | static_cast<int>(rgb & 0xFFFFFFu); }

// A line of text as a mask of pels to set: `width` by `height`, rows from the
// top, `ascent` rows of it above the baseline (the baseline row is the last
// of those).
struct TextMask {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<std::uint8_t> on;  // width * height, 1 where the text is
};

// The half widths of the rows of an ellipse reaching rx pels left and right
// and ry pels down and up: element ry + dy is how many pels row dy (-ry..ry)
// reaches on either side of the centre. Canvas::fillEllipse fills exactly
// these spans; an animation that copies pels through a circle uses them to
// agree with it. Empty for a negative size.
std::vector<int> ellipseSpans(int rx, int ry);

class Canvas {
public:
    // A black canvas of `width` by `height` pels (a negative size counts as
    // 0). `deepColour` chooses the colour model: colour values are palette
    // indexes 0..111 with it and standard colour indexes (the values of
    // BasicColours) without it; ClrBlack and ClrWhite mean black and white
    // in both.
    Canvas(int width, int height, bool deepColour);

    // The edge of the square tiles by which changes are tracked.
    static constexpr int TileSize = 32;

    int width() const { return width_; }
    int height() const { return height_; }
    bool deepColour() const { return deepColour_; }

    // The 0xRRGGBB value a colour value of this canvas's model stands for;
    // a value the model does not know is black.
    std::uint32_t rgbOf(int colour) const;

    // Drawing, clipped to the canvas. Colours are values of the model. Only
    // tiles whose pels really change become dirty: drawing what is already
    // there costs the presentation nothing.
    void fill(const PelRect& rect, int colour);
    void fillAll(int colour) { fill({0, 0, width_, height_}, colour); }
    // A straight line including both end points (Bresenham); end points may
    // lie outside the canvas, on its far edges or beyond. A line of width 2
    // (the thick lines) sets each of its pels as a square of 2 x 2 with that
    // pel at its lower left; a line of length zero is a dot.
    void line(int x1, int y1, int x2, int y2, int colour, int width = 1);
    void setPel(int x, int y, int colour);
    // An ellipse about (cx, cy) reaching rx pels left and right and ry pels
    // down and up (a circle when both are equal), filled or as its outline.
    // The outline is the filled ellipse's border pels, so a filled ellipse one
    // pel larger each way covers it.
    void fillEllipse(int cx, int cy, int rx, int ry, int colour);
    void ellipse(int cx, int cy, int rx, int ry, int colour);
    // Text: the mask's pels set in `colour`, its baseline starting at (x, y).
    void drawMask(int x, int y, const TextMask& mask, int colour);

    // Direct 0xRRGGBB access, for the animations that work on the screen's
    // own pixels. Outside the canvas, reading gives black and writing does
    // nothing.
    std::uint32_t rgbAt(int x, int y) const;
    void setRgb(int x, int y, std::uint32_t rgb);
    // A copy of a rectangle's pels as 0xRRGGBB, rows from the bottom
    // (rect.cx * rect.cy values); pels outside the canvas read as black.
    std::vector<std::uint32_t> readBlock(const PelRect& rect) const;
    // Writes `cx` by `cy` pels with their lower left at (x, y): row j of them
    // (from the bottom) starts at pixels + j * stride. Clipped to the canvas;
    // only pels that change become dirty.
    void writeBlock(int x, int y, int cx, int cy, const std::uint32_t* pixels, int stride);
    // Loads a picture of the screen: `pixels` are rows from the top, `width`
    // by `height` 0xRRGGBB values (a smaller picture fills the canvas from its
    // top-left corner). Marks everything dirty.
    void load(const std::uint32_t* pixels, int width, int height);

    // Marks a rectangle as changed without drawing (a sprite the window draws
    // over the canvas moved).
    void markDirty(const PelRect& rect);

    // For the presentation, which calls these two holding lock() (they do
    // not take it themselves): the rectangles changed since the last call,
    // in the canvas's own coordinates, tile-aligned and clipped to the
    // canvas, a run of dirty tiles in a row as one rectangle and equal runs
    // of neighbouring rows merged (a whole fill is one rectangle); and row
    // `topRow` counted from the top, `width()` 0xRRGGBB values.
    std::vector<PelRect> takeDirty();
    const std::uint32_t* rowFromTop(int topRow) const;
    // The same rectangles as takeDirty, split into those whose pels changed
    // and those only marked, with whether the whole canvas is one colour
    // (with lock() held, as takeDirty).
    CanvasChanges takeChanges();
    // Whether anything is dirty; needs no lock.
    bool dirty() const { return anyDirty_.load(std::memory_order_acquire); }
    // Called, with lock() held, each time the canvas turns dirty after
    // takeDirty: the presentation can sleep while nothing changes. Set it
    // before drawing starts; it must not take lock().
    void setDirtyHook(std::function<void()> hook) { dirtyHook_ = std::move(hook); }

    // Every primitive above holds this lock for its duration; the window
    // holds it around takeDirty and the copy of the rows, and only ever
    // try-locks it.
    std::mutex& lock() const { return lock_; }

private:
    // A tile's entry in dirtyTiles_: its pels changed, or it was only marked.
    static constexpr std::uint8_t TileChanged = 1;
    static constexpr std::uint8_t TileMarked = 2;

    // With lock_ held.
    std::uint32_t* rowAt(int y) {
        settle();
        return pels_.data() + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_);
    }
    // Writes the pending whole fill into the pels; every look at the pels
    // comes through here first (with lock_ held).
    void settle() const {
        if (fillPending_) settleFill();
    }
    void settleFill() const;
    void becameDirty();
    void markTile(int x, int y);
    void markTiles(int x0, int y0, int x1, int y1, std::uint8_t kind = TileChanged);  // inclusive pel bounds, clipped
    // The rectangles of the tiles `wanted` holds for, merged as takeDirty
    // says.
    template <class Wanted>
    std::vector<PelRect> rectsOf(Wanted wanted) const;
    void clearDirty();
    bool putPel(int x, int y, std::uint32_t rgb);    // clipped; true when the pel changed

    int width_;
    int height_;
    bool deepColour_;
    // Rows from the top. While fillPending_ is set they are stale: every pel
    // is uniformRgb_, written only when something looks at them (a screen
    // that only ever changes its colour as a whole, as Blink's, costs no
    // pass over its pels).
    mutable std::vector<std::uint32_t> pels_;
    mutable bool fillPending_ = false;
    int tilesX_;
    int tilesY_;
    std::vector<std::uint8_t> dirtyTiles_;  // tile (tx, ty) at ty * tilesX_ + tx, ty from the bottom
    std::atomic<bool> anyDirty_{false};
    std::function<void()> dirtyHook_;
    // Whether every pel is uniformRgb_, as after a fill of the whole canvas:
    // filling it again with that colour (Black does, every 20 ms) needs no
    // look at the pels, and filling it with another needs no write yet.
    bool uniform_ = true;
    std::uint32_t uniformRgb_ = 0;
    mutable std::mutex lock_;
};

}  // namespace quillo
