// The screen facts from an injected source: the primary screen's size, and
// the root window's where no monitor is reported.
#include <gtest/gtest.h>

#include "platform/screen.h"

namespace quillo {
namespace {

TEST(ScreenFacts, TheRootWindowStandsInWhereNoMonitorGivesASize) {
    struct Case {
        const char* shows;
        ScreenSize primary, root;
        int depth;
        int width, height, deepColour;  // what the facts read
    };
    const Case cases[] = {
        {"the primary screen's size", {1024, 768}, {2048, 768}, 24, 1024, 768, 1},
        {"no monitor reported: the root window's", {0, 0}, {1280, 800}, 24, 1280, 800, 1},
        {"an empty height alone is no size", {1920, 0}, {1920, 1080}, 16, 1920, 1080, 1},
        {"256 colours", {640, 480}, {640, 480}, 8, 640, 480, 0},
        {"nothing known: the facts stay as they were", {0, 0}, {0, 0}, 0, 800, 600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ScreenWidth = 800;
        ScreenHeight = 600;
        DeepColour = 1;
        int rootAsked = 0;
        ScreenFactsSource source;
        source.primaryScreen = [&] { return c.primary; };
        source.rootWindow = [&] {
            ++rootAsked;
            return c.root;
        };
        source.depth = [&] { return c.depth; };
        readScreenFacts(source);
        EXPECT_EQ(ScreenWidth, c.width);
        EXPECT_EQ(ScreenHeight, c.height);
        EXPECT_EQ(DeepColour, c.deepColour);
        // The root is asked only when the monitors give no size.
        EXPECT_EQ(rootAsked > 0, c.primary.width <= 0 || c.primary.height <= 0);
    }
}

}  // namespace
}  // namespace quillo
