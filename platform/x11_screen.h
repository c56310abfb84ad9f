// What the saver asks the X server about the screen: its whole size, the
// picture the desktop animations start from, and whether a full-screen
// program is in front.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>

class QWidget;
class QWindow;

namespace quillo {

// The whole screen, every monitor, in the window system's coordinates (from
// the top left of the root window).
QRect wholeScreen();

// A picture of the whole screen as it shows now, RGB32, wholeScreen()'s size;
// a null image where it cannot be read.
QImage screenSnapshot();

// Sends what the program has asked of the X server so far (a window shown)
// at once rather than when the event loop next runs.
void flushWindowSystem();

// True when the active top-level window (of another program) covers its
// whole monitor: full-screen by the window manager's state, or by its size.
bool FullScreenSessionCheck();

}  // namespace quillo
