// Whether the program can reach a graphical display, decided before Qt
// starts: Qt's X11 start without one aborts the process (SIGABRT) with a
// message that names no cause.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillo {

// What the environment and the arguments name. Qt reads the same: the
// platform from -platform or QT_QPA_PLATFORM, the X display from -display
// or DISPLAY.
struct DisplayRequest {
    std::string platform;        // empty: Qt's default
    std::string x11Display;      // the X display's name, empty when none is named
    std::string waylandDisplay;  // WAYLAND_DISPLAY
};

DisplayRequest displayRequestOf(int argc, char** argv);

// Why no display can be used ("DISPLAY is not set", "the display \":5\"
// cannot be opened"), or nothing when the start may go on. Only an X11 start
// is judged: another platform (offscreen, a Wayland session) is left to Qt.
std::optional<std::string> missingDisplay(const DisplayRequest& request,
                                          const std::function<bool(const std::string& name)>& canOpenX11);

// Connects to the X display `name` and disconnects again.
bool canOpenX11Display(const std::string& name);

}  // namespace quillo
