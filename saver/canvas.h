// The drawing surface of the saver's animations: an image of the whole
// screen with the origin at the lower-left corner and y growing upwards, and
// the program's colour model (the palette's 112 entries on a deep-colour
// display, the sixteen standard colours otherwise). An animation draws on its
// own thread; the window presents only the parts that changed, so every
// primitive marks the tiles it changed as dirty.
#pragma once

#include <cstdint>
#include <mutex>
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

class Canvas {
public:
    // A black canvas of `width` by `height` pels. `deepColour` chooses the
    // colour model: colour values are palette indexes 0..111 with it and
    // standard colour indexes (the values of BasicColours) without it.
    Canvas(int width, int height, bool deepColour);

    int width() const { return width_; }
    int height() const { return height_; }
    bool deepColour() const { return deepColour_; }

    // The 0xRRGGBB value a colour value of this canvas's model stands for;
    // a value the model does not know is black.
    std::uint32_t rgbOf(int colour) const;

    // Drawing, clipped to the canvas. Colours are values of the model.
    void fill(const PelRect& rect, int colour);
    void fillAll(int colour) { fill({0, 0, width_, height_}, colour); }
    // A straight line including both end points.
    void line(int x1, int y1, int x2, int y2, int colour);
    void setPel(int x, int y, int colour);

    // Direct 0xRRGGBB access, for the animations that work on the screen's
    // own pixels. Outside the canvas, reading gives black and writing does
    // nothing.
    std::uint32_t rgbAt(int x, int y) const;
    void setRgb(int x, int y, std::uint32_t rgb);
    // Loads a picture of the screen: `pixels` are rows from the top, `width`
    // by `height` 0xRRGGBB values (a smaller picture fills the canvas from its
    // top-left corner). Marks everything dirty.
    void load(const std::uint32_t* pixels, int width, int height);

    // Marks a rectangle as changed without drawing (a sprite the window draws
    // over the canvas moved).
    void markDirty(const PelRect& rect);

    // For the presentation: the rectangles changed since the last call, in
    // the canvas's own coordinates, tile-aligned and clipped to the canvas.
    std::vector<PelRect> takeDirty();
    bool dirty() const;
    // Row `topRow` counted from the top, `width()` 0xRRGGBB values.
    const std::uint32_t* rowFromTop(int topRow) const;

    // Drawing and presenting hold this lock around each primitive and each
    // copy; the window only ever try-locks it.
    std::mutex& lock() const { return lock_; }

private:
    int width_;
    int height_;
    bool deepColour_;
    std::vector<std::uint32_t> pels_;  // rows from the top
    // ... dirty tiles, as the implementation needs them
    mutable std::mutex lock_;
};

}  // namespace quillo
