/*
 * Feeds decideActivity single looks at pointer, keys, saver state and settings and checks the
 * decision each one gives. Every row of the table starts from the same resting look, changes a few
 * fields and names just the parts of the decision that differ from the defaults in Expect. The
 * loop compares all seven parts, so a row also shows that nothing else was decided. What an
 * earlier look left behind comes in through lastPointer and lastActivated, so the rows do not
 * depend on their order. A second test checks how the settings for a look are picked out of the
 * full ones.
 */
#include <gtest/gtest.h>

#include "saver/activity_rules.h"
#include "saver/saver_state.h"

namespace quillo {
namespace {

// The two values only have to differ from each other and from NoWindow: the rules compare them,
// and no row needs a real window.
constexpr TopLevelWindow Editor = 0x400007;
constexpr TopLevelWindow Terminal = 0x600003;

// A pointer resting in the middle of the screen over the editor, no keys, no
// saver, the defaults: five minutes, the activate corner at (0, 0) and on.
ActivityLook resting() {
    // The two positions must be equal here, or every row built on this look would count as
    // movement. underPointer equals lastActivated for a like reason: with mouseFocus set, nothing
    // is left to activate.
    ActivityLook look;
    look.pointer = {640, 400};
    look.lastPointer = {640, 400};
    look.underPointer = Editor;
    look.lastActivated = Editor;
    return look;
}

// The defaults are the answer to the resting look, so {} in a row means that nothing is decided.
// The rows name fields by designated initialisers, which must keep the order of declaration.
struct Expect {
    bool restart = false;
    bool end = false;
    bool corner = false;
    bool stop = false;
    TopLevelWindow activate = NoWindow;
    // Without a saver the remembered window is carried over, hence Editor. Rows with a saver or
    // the unlock prompt expect NoWindow instead.
    TopLevelWindow remember = Editor;
    bool again = false;
};

struct Case {
    const char* shows;
    ActivityLook look;
    Expect expect;
};

// Builds a new look for each row, so a change made for one cannot leak into the next.
ActivityLook with(auto change) {
    ActivityLook look = resting();
    change(look);
    return look;
}

TEST(ActivityRules, WhatEachLookDecides) {
    const Case cases[] = {
        {"a resting pointer and no keys decide nothing", resting(), {}},
        {"the first look counts as movement", with([](ActivityLook& l) { l.lastPointer = NoPointerPos; }),
         {.restart = true}},
        {"movement with no saver restarts the idle timer", with([](ActivityLook& l) { l.lastPointer = {641, 400}; }),
         {.restart = true}},
        {"one pel of movement is movement", with([](ActivityLook& l) { l.lastPointer = {640, 399}; }),
         {.restart = true}},
        {"key activity with no saver restarts the idle timer", with([](ActivityLook& l) { l.keyActivity = true; }),
         {.restart = true}},
        {"movement while saver 1 runs ends it", with([](ActivityLook& l) {
             l.lastPointer = {641, 400};
             l.saverState = 1;
         }),
         {.end = true, .remember = NoWindow}},
        {"movement while saver 14 runs ends it", with([](ActivityLook& l) {
             // The last position lies on the activate corner, but the corner is judged by pointer,
             // still (640, 400), so no start from the corner is expected.
             l.lastPointer = {0, 0};
             l.saverState = 14;
         }),
         {.end = true, .remember = NoWindow}},
        {"keys while a saver runs are the saver window's own: a character ends it there, Shift does not",
         with([](ActivityLook& l) {
             l.keyActivity = true;
             l.saverState = 4;
         }),
         {.remember = NoWindow}},
        {"movement while the unlock prompt is open does nothing", with([](ActivityLook& l) {
             l.lastPointer = {641, 400};
             l.saverState = SaverUnlockPrompt;
         }),
         {.remember = NoWindow}},
        {"keys while the unlock prompt is open do nothing", with([](ActivityLook& l) {
             l.keyActivity = true;
             l.saverState = SaverUnlockPrompt;
         }),
         {.remember = NoWindow}},
        {"minutes 0 stop the idle timer at a look without activity",
         with([](ActivityLook& l) { l.settings.saverIdleMinutes = 0; }), {.stop = true}},
        {"minutes 0: movement restarts nothing and the timer is stopped", with([](ActivityLook& l) {
             // NoPointerPos differs from (640, 400) and so counts as movement. That restart stays
             // false shows that zero minutes win over it.
             l.settings.saverIdleMinutes = 0;
             l.lastPointer = NoPointerPos;
         }),
         {.stop = true}},
        {"minutes 0 while a saver runs: movement still ends it", with([](ActivityLook& l) {
             // Two independent answers in one look: going from (1, 1) to (640, 400) ends saver 2,
             // and zero minutes stop the timer.
             l.settings.saverIdleMinutes = 0;
             l.saverState = 2;
             l.lastPointer = {1, 1};
         }),
         {.end = true, .stop = true, .remember = NoWindow}},
        {"moving onto the activate corner starts the saver", with([](ActivityLook& l) { l.pointer = {0, 0}; }),
         {.restart = true, .corner = true, .again = true}},
        {"resting on the activate corner starts it again at every look",
         with([](ActivityLook& l) { l.pointer = l.lastPointer = {0, 0}; }), {.corner = true, .again = true}},
        {"a corner placed elsewhere", with([](ActivityLook& l) {
             // Both positions are set, so the pointer rests there and no restart is expected
             // beside the corner start.
             l.settings.activateCornerX = 1279;
             l.settings.activateCornerY = 799;
             l.pointer = l.lastPointer = {1279, 799};
         }),
         {.corner = true, .again = true}},
        {"one pel beside the corner is not the corner", with([](ActivityLook& l) { l.pointer = l.lastPointer = {1, 0}; }),
         {}},
        {"with activateCornerOn 0 the corner starts nothing", with([](ActivityLook& l) {
             // Switching the corner off also takes away lookAgain, unlike the rows below, where a
             // saver or the prompt blocks the start.
             l.settings.activateCornerOn = 0;
             l.pointer = l.lastPointer = {0, 0};
         }),
         {}},
        {"the corner while a saver runs starts nothing", with([](ActivityLook& l) {
             // lookAgain follows from where the pointer is, not from a start: it stays true
             // although startFromCorner is false.
             l.saverState = 3;
             l.pointer = l.lastPointer = {0, 0};
         }),
         {.remember = NoWindow, .again = true}},
        {"the corner while the unlock prompt is open starts nothing", with([](ActivityLook& l) {
             l.saverState = SaverUnlockPrompt;
             l.pointer = l.lastPointer = {0, 0};
         }),
         {.remember = NoWindow, .again = true}},
        {"focus follows mouse activates another window", with([](ActivityLook& l) {
             l.settings.mouseFocus = 1;
             l.underPointer = Terminal;
         }),
         {.activate = Terminal, .remember = Terminal}},
        {"focus follows mouse activates the first window", with([](ActivityLook& l) {
             // Editor differs from NoWindow and is activated. remember needs no entry, as its
             // default is the window just activated.
             l.settings.mouseFocus = 1;
             l.lastActivated = NoWindow;
         }),
         {.activate = Editor}},
        {"focus follows mouse leaves the window it activated last alone",
         with([](ActivityLook& l) { l.settings.mouseFocus = 1; }), {}},
        {"mouseFocus 0 never activates", with([](ActivityLook& l) {
             // Another window lies under the pointer and the pointer has moved, yet Editor stays
             // remembered, because mouseFocus is left at its default.
             l.underPointer = Terminal;
             l.lastPointer = {0, 0};
         }),
         {.restart = true}},
        {"focus follows mouse does nothing while a saver runs, and forgets its last window",
         with([](ActivityLook& l) {
             l.settings.mouseFocus = 1;
             l.underPointer = Terminal;
             l.saverState = 7;
         }),
         {.remember = NoWindow}},
        {"nor while the unlock prompt is open", with([](ActivityLook& l) {
             l.settings.mouseFocus = 1;
             l.underPointer = Terminal;
             l.saverState = SaverUnlockPrompt;
         }),
         {.remember = NoWindow}},
        {"after a saver the window under the pointer is activated afresh", with([](ActivityLook& l) {
             // The look that follows a saver: lastActivated is NoWindow, as the saver rows leave
             // it, so even the window that was active before is activated again.
             l.settings.mouseFocus = 1;
             l.lastActivated = NoWindow;
             l.lastPointer = {600, 400};
         }),
         {.restart = true, .activate = Editor}},
        {"no window known under the pointer activates nothing", with([](ActivityLook& l) {
             // NoWindow differs from lastActivated but is no target, and the remembered Editor is
             // not overwritten by it.
             l.settings.mouseFocus = 1;
             l.underPointer = NoWindow;
         }),
         {}},
    };
    for (const Case& c : cases) {
        // Adds the row's sentence to a failure. EXPECT rather than ASSERT lets the remaining parts
        // and rows still run.
        SCOPED_TRACE(c.shows);
        const ActivityDecision d = decideActivity(c.look);
        EXPECT_EQ(d.restartIdleTimer, c.expect.restart);
        EXPECT_EQ(d.endSaver, c.expect.end);
        EXPECT_EQ(d.startFromCorner, c.expect.corner);
        EXPECT_EQ(d.stopIdleTimer, c.expect.stop);
        EXPECT_EQ(d.activate, c.expect.activate);
        EXPECT_EQ(d.lastActivated, c.expect.remember);
        EXPECT_EQ(d.lookAgain, c.expect.again);
    }
}

// The numbers differ from field to field where they can, so that two swapped fields, such as the
// corner's x and y, would show.
TEST(ActivityRules, TheSettingsItReads) {
    Settings settings;
    settings.mouseFocus = 1;
    settings.saverIdleMinutes = 12;
    settings.activateCornerX = 1919;
    settings.activateCornerY = 1079;
    settings.activateCornerOn = 0;
    const ActivitySettings read = activitySettingsOf(settings);
    EXPECT_EQ(read.mouseFocus, 1u);
    EXPECT_EQ(read.saverIdleMinutes, 12u);
    EXPECT_EQ(read.activateCornerX, 1919);
    EXPECT_EQ(read.activateCornerY, 1079);
    EXPECT_EQ(read.activateCornerOn, 0u);
}

}  // namespace
}  // namespace quillo
