/*
 * Checks the decision, made before Qt starts, whether the program can get a display at all. One
 * part collects the wanted platform and displays from the arguments and the environment; the other
 * turns such a request into a message, or into nothing when the start may go on. The connection
 * attempt is passed in as a function, so no X server is needed here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/display_check.h"

namespace quillo {
namespace {

TEST(DisplayCheck, RefusesOnlyAnX11StartWithoutAUsableDisplay) {
    struct Case {
        const char* shows;
        DisplayRequest request;
        // The rows without DISPLAY have this set to true, so their message cannot come from a
        // failed connection.
        bool opens;  // what connecting to the named display gives
        // The reason for refusing, or no value when the program may start.
        std::optional<std::string> missing;
    };
    const Case cases[] = {
        {"no DISPLAY", {"", "", ""}, true, "DISPLAY is not set"},
        {"no DISPLAY, X11 asked for", {"xcb", "", ""}, true, "DISPLAY is not set"},
        {"a display that opens", {"", ":0", ""}, true, std::nullopt},
        {"a display that does not open", {"", ":7", ""}, false, "the display \":7\" cannot be opened"},
        {"X11 with options", {"xcb:nodpi", ":7", ""}, false, "the display \":7\" cannot be opened"},
        {"a Wayland session, no DISPLAY", {"", "", "wayland-0"}, true, std::nullopt},
        {"a Wayland session, a dead DISPLAY", {"xcb", ":7", "wayland-0"}, false, std::nullopt},
        {"offscreen needs no display", {"offscreen", "", ""}, true, std::nullopt},
        {"Wayland first in the list", {"wayland;xcb", "", ""}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::vector<std::string> asked;
        // Stands in for the connection and notes which names it was asked for.
        const auto missing = missingDisplay(c.request, [&](const std::string& name) {
            asked.push_back(name);
            return c.opens;
        });
        EXPECT_EQ(missing, c.missing);
        // Only a named display is connected to.
        for (const std::string& name : asked) EXPECT_EQ(name, c.request.x11Display);
    }
}

TEST(DisplayCheck, TakesQtsOwnOptionsBeforeTheEnvironment) {
    ::setenv("DISPLAY", ":3", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // Takes the list by value because it puts the program name in front. The name must be there,
    // as option parsing starts behind it.
    const auto requestOf = [](std::vector<const char*> args) {
        args.insert(args.begin(), "quillo");
        return displayRequestOf(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    };
    // With no arguments both values come from the environment set above. The lines below replace
    // one of them at a time.
    EXPECT_EQ(requestOf({}).x11Display, ":3");
    EXPECT_EQ(requestOf({}).platform, "xcb");
    EXPECT_EQ(requestOf({"-display", ":9"}).x11Display, ":9");
    EXPECT_EQ(requestOf({"--display", ":9", "--data-dir"}).x11Display, ":9");
    EXPECT_EQ(requestOf({"-platform", "offscreen"}).platform, "offscreen");
    // An option without its value is no option.
    EXPECT_EQ(requestOf({"-display"}).x11Display, ":3");
    ::setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    EXPECT_EQ(requestOf({}).waylandDisplay, "wayland-1");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    // An unset variable gives an empty string, the same value the table above uses for no display.
    EXPECT_EQ(requestOf({}).x11Display, "");
}

}  // namespace
}  // namespace quillo
