// How the saver window's picture follows the canvas, decided apart from the
// drawing: which rectangles reach the screen as fills of one colour (no pels
// travel), which as the canvas's pels, and, where the window keeps the
// canvas as a picture in the display server with a sprite drawn over it
// (Flying's main window moving over the desktop), which are copied inside
// the server from that picture or the sprite's.
#pragma once

#include <cstdint>
#include <vector>

#include "saver/canvas.h"

namespace quillo {

enum class PresentKind {
    Fill,      // `rect` in the one colour `rgb`, onto the target
    Pels,      // the canvas's pels of `rect`, onto the target
    Backdrop,  // `rect` of the backdrop, onto the screen
    Sprite,    // the whole sprite, its lower left at rect.x, rect.y (rect: where it shows)
};

// One drawing step, in the canvas's coordinates (lower left origin). The
// target of Fill and Pels is the screen, or the backdrop where there is one.
struct PresentStep {
    PresentKind kind = PresentKind::Pels;
    PelRect rect;
    std::uint32_t rgb = 0;

    bool operator==(const PresentStep&) const = default;
};

struct PresentInput {
    CanvasChanges changes;
    // What the screen lost (an expose): it shows the canvas there again.
    std::vector<PelRect> exposed;
    // With a backdrop the canvas goes into a picture in the server and the
    // screen is drawn from it, with the sprite over it.
    bool backdrop = false;
    // Where the sprite shows on the screen, and where it is to show (an
    // empty rectangle: nowhere). Only with a backdrop.
    PelRect spriteWas;
    PelRect spriteIs;
    // The sprite's picture is new: drawn again where it is.
    bool spriteChanged = false;
};

// The steps, in their order. Without a backdrop every changed, marked or
// exposed rectangle is drawn from the canvas: as a fill where the whole
// canvas is one colour, as its pels otherwise. With one, the changed
// rectangles go into the backdrop (as fills or pels as before) and every
// rectangle the screen must show anew comes from it, except where the sprite
// is, which is drawn last: marked tiles cost nothing there, as the window
// knows where it drew its sprite.
std::vector<PresentStep> planPresentation(const PresentInput& input);

// The parts of `from` outside `cut`: at most four rectangles, none where
// `cut` covers it.
std::vector<PelRect> rectMinus(const PelRect& from, const PelRect& cut);

// How many pels the steps send to the server as pels.
std::int64_t pelsSent(const std::vector<PresentStep>& steps);

}  // namespace quillo
