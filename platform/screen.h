// Facts about the screen, and window places in the program's coordinates:
// pels from the lower-left corner of the screen, y upwards, for the whole
// frame of a window. X11 counts from the top; the conversion happens here only.
#pragma once

#include <functional>

#include "core/settings.h"

class QWidget;

namespace quillo {

extern int ScreenWidth;
extern int ScreenHeight;
extern int DeepColour;  // 1 when the display shows more than 256 colours

// Where the screen facts come from: the primary screen as Qt reports it
// (an empty size when no monitor is reported, as when every output is off),
// the X root window's size, and the display's depth in bits per pel.
struct ScreenSize {
    int width = 0;
    int height = 0;
};
struct ScreenFactsSource {
    std::function<ScreenSize()> primaryScreen;
    std::function<ScreenSize()> rootWindow;
    std::function<int()> depth;
};
// Qt's primary screen and the root window of Qt's X connection.
ScreenFactsSource systemScreenFacts();

// Reads ScreenWidth, ScreenHeight and DeepColour: the primary screen's size,
// or the root window's where no monitor gives one.
void readScreenFacts(const ScreenFactsSource& source = systemScreenFacts());

// The pointer's pel, counted from the lower left of the screen, and moving
// it there.
struct PointerPel {
    int x = 0;
    int y = 0;
    bool operator==(const PointerPel&) const = default;
};
PointerPel pointerPel();
void movePointerTo(PointerPel pel);

// Lower-left corner of the window's frame.
int frameX(const QWidget* window);
int frameY(const QWidget* window);
int frameWidth(const QWidget* window);
int frameHeight(const QWidget* window);

// Moves the window so that its frame's lower-left corner is at x, y.
void moveFrameTo(QWidget* window, int x, int y);

// The window-position contract on opening, after readSettings gave 1: the
// stored place, pulled onto the screen for the window's frame size, stored
// back into `pos`, and the window moved there. Where the window manager has
// not framed the window yet, this happens again for the real frame (title
// bar included) once it is known, so `pos` must outlive the window's showing
// (the places in AppSettings do).
void restoreWindowPos(QWidget* window, WindowPos& pos);

// The window's current place and size, as the contract stores it on closing.
void storeWindowPos(const QWidget* window, WindowPos& pos);

}  // namespace quillo
