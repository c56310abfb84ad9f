/*
 * Gathers the display settings a start would use and, for an X11 start, tests them. Environment
 * values come first and arguments override them; missingDisplay then judges the result, trying a
 * connection through the function it is handed only once the names alone have not settled the
 * answer.
 */
#include "app/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace quillo {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A std::string must not be built from null, so unset and empty variables look alike from here
    // on.
    return value != nullptr ? value : "";
}

// Qt takes its own options with one dash or two.
bool isQtOption(std::string_view arg, std::string_view name) {
    if (arg.starts_with("--")) arg.remove_prefix(1);
    return arg == name;
}

// True when every platform of the list ("xcb", "wayland;xcb") is X11's.
bool onlyX11(const std::string& platforms) {
    if (platforms.empty()) return true;
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view one = rest.substr(0, end);
        // Drops plugin parameters: "xcb:a=b" is compared as "xcb". Without a ';', end is npos and
        // the entry is the whole rest.
        if (const std::size_t colon = one.find(':'); colon != std::string_view::npos) one = one.substr(0, colon);
        if (!one.empty() && one != "xcb") return false;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return true;
}

}  // namespace

DisplayRequest displayRequestOf(int argc, char** argv) {
    DisplayRequest request;
    request.platform = environment("QT_QPA_PLATFORM");
    request.x11Display = environment("DISPLAY");
    request.waylandDisplay = environment("WAYLAND_DISPLAY");
    // An option in last place has no value and is ignored; of repeated options the last wins.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg = argv[i];
        if (isQtOption(arg, "-platform"))
            request.platform = argv[++i];
        else if (isQtOption(arg, "-display"))
            request.x11Display = argv[++i];
    }
    return request;
}

std::optional<std::string> missingDisplay(const DisplayRequest& request,
                                          const std::function<bool(const std::string& name)>& canOpenX11) {
    if (!onlyX11(request.platform) || !request.waylandDisplay.empty()) return std::nullopt;
    if (request.x11Display.empty()) return "DISPLAY is not set";
    if (!canOpenX11(request.x11Display)) return "the display \"" + request.x11Display + "\" cannot be opened";
    return std::nullopt;
}

bool canOpenX11Display(const std::string& name) {
    xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
    // xcb_connect returns an object even on failure, so the error must be queried and the object
    // released either way.
    const bool open = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return open;
}

}  // namespace quillo
