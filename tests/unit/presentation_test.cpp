// How the saver window's picture follows the canvas: fills where the canvas
// is one colour, pels where it is not, and copies inside the server from the
// backdrop and the sprite for Flying; and what Blink and Flying cost as they
// run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "saver/canvas.h"
#include "saver/palette.h"
#include "saver/presentation.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

using K = PresentKind;

// A presentation's input, told piece by piece.
struct In {
    // The setters return the object itself, so calls chain and end in .in. The chain's temporary
    // lives until the end of the full expression: table rows copy the input out of it, and
    // planPresentation reads it within the call.
    PresentInput in;
    In& changed(std::vector<PelRect> r) { in.changes.changed = std::move(r); return *this; }
    In& marked(std::vector<PelRect> r) { in.changes.marked = std::move(r); return *this; }
    In& oneColour(std::uint32_t rgb) {
        in.changes.uniform = true;
        in.changes.uniformRgb = rgb;
        return *this;
    }
    In& exposed(std::vector<PelRect> r) { in.exposed = std::move(r); return *this; }
    // Replaces the whole change record, so anything set before by changed, marked or oneColour is
    // lost; call it first or alone.
    In& changes(CanvasChanges c) { in.changes = std::move(c); return *this; }
    // A sprite implies a backdrop. An empty rectangle stands for a sprite that is not showing: as
    // was before its first appearance, as is once it is hidden.
    In& sprite(const PelRect& was, const PelRect& is) {
        in.backdrop = true;
        in.spriteWas = was;
        in.spriteIs = is;
        return *this;
    }
    In& backdrop() { in.backdrop = true; return *this; }
    // Asks for the sprite to be drawn even where was and is are equal, a case that otherwise
    // yields no step.
    In& newSprite() { in.spriteChanged = true; return *this; }
};

// The parts below and above take the full width, and those on the left and right just the rows of
// the cut, so no corner is counted twice. For the hole, 40 + 40 + 6 + 10 = 96 pels remain of 100
// after a cut of 4. Rows count from the bottom, so "below" is the part with the smaller y.
TEST(Presentation, RectMinusLeavesTheFourSidesOfTheCut) {
    struct Case {
        const char* shows;
        PelRect from, cut;
        std::vector<PelRect> parts;
    };
    const Case cases[] = {
        {"apart: all of it", {0, 0, 10, 10}, {20, 0, 5, 5}, {{0, 0, 10, 10}}},
        {"touching edges are apart", {0, 0, 10, 10}, {10, 0, 5, 5}, {{0, 0, 10, 10}}},
        {"covered: nothing", {2, 2, 3, 3}, {0, 0, 10, 10}, {}},
        {"a hole: below, above, left, right",
         {0, 0, 10, 10},
         {3, 4, 2, 2},
         {{0, 0, 10, 4}, {0, 6, 10, 4}, {0, 4, 3, 2}, {5, 4, 5, 2}}},
        {"moved one pel up and right: the strips it left",
         {10, 10, 30, 20},
         {11, 11, 30, 20},
         {{10, 10, 30, 1}, {10, 11, 1, 19}}},
        {"moved one pel down and left",
         {10, 10, 30, 20},
         {9, 9, 30, 20},
         {{10, 29, 30, 1}, {39, 10, 1, 19}}},
        {"an empty rectangle has no parts", {0, 0, 0, 5}, {1, 1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The comparison of vectors includes their order, so rectMinus must keep to below, above,
        // left, right.
        EXPECT_EQ(rectMinus(c.from, c.cut), c.parts);
    }
}

// Expected steps come in drawing order: new pels or fills first, then copies from the backdrop,
// then the sprite on top. Changed pels in the tile at 0, 0 go whole into the backdrop, 32 x 32 =
// 1024, but show only around the sprite: 352 + 352 + 110 + 10 = 824, the 200 under it left out. An
// expose that touches just one pel of the sprite still draws the sprite whole.
TEST(Presentation, StepsForEachKindOfChange) {
    const PelRect whole{0, 0, 64, 64}, tile{32, 0, 32, 32}, other{0, 32, 32, 32};
    const PelRect was{10, 10, 20, 10}, is{11, 11, 20, 10};
    struct Case {
        const char* shows;
        PresentInput in;
        std::vector<PresentStep> steps;
    };
    const Case cases[] = {
        {"nothing changed: nothing drawn", In().in, {}},
        {"a canvas of one colour is a fill, no pels",
         In().changed({whole}).oneColour(0x123456).in,
         {{K::Fill, whole, 0x123456}}},
        {"changed pels go as pels",
         In().changed({tile, other}).in,
         {{K::Pels, tile, 0}, {K::Pels, other, 0}}},
        {"without a backdrop marked tiles are drawn again from the canvas",
         In().marked({tile}).in,
         {{K::Pels, tile, 0}}},
        {"an expose of a one-colour canvas is a fill",
         In().oneColour(0xFF).exposed({{1, 2, 3, 4}}).in,
         {{K::Fill, {1, 2, 3, 4}, 0xFF}}},
        {"an expose of a canvas of many colours is its pels",
         In().exposed({{1, 2, 3, 4}}).in,
         {{K::Pels, {1, 2, 3, 4}, 0}}},
        {"with a backdrop the sprite's first showing",
         In().sprite({}, is).in,
         {{K::Sprite, is, 0}}},
        {"with a backdrop a moved sprite: the strips it left from the backdrop, then the sprite; its marks cost nothing",
         In().marked({whole}).sprite(was, is).in,
         {{K::Backdrop, {10, 10, 20, 1}, 0}, {K::Backdrop, {10, 11, 1, 9}, 0}, {K::Sprite, is, 0}}},
        {"with a backdrop a sprite that stands still costs nothing",
         In().marked({whole}).sprite(is, is).in,
         {}},
        {"with a backdrop a new picture of the sprite is drawn where it stands",
         In().sprite(is, is).newSprite().in,
         {{K::Sprite, is, 0}}},
        {"with a backdrop a hidden sprite leaves the backdrop",
         In().sprite(was, {}).in,
         {{K::Backdrop, was, 0}}},
        {"with a backdrop changed pels go into it and show around the sprite",
         In().changed({{0, 0, 32, 32}}).sprite(is, is).in,
         {{K::Pels, {0, 0, 32, 32}, 0},
          {K::Backdrop, {0, 0, 32, 11}, 0},
          {K::Backdrop, {0, 21, 32, 11}, 0},
          {K::Backdrop, {0, 11, 11, 10}, 0},
          {K::Backdrop, {31, 11, 1, 10}, 0}}},
        {"with a backdrop a fill goes into it too",
         In().changed({tile}).oneColour(7).backdrop().in,
         {{K::Fill, tile, 7}, {K::Backdrop, tile, 0}}},
        {"with a backdrop an expose over the sprite shows both again",
         In().exposed({{0, 0, 12, 12}}).sprite(is, is).in,
         {{K::Backdrop, {0, 0, 12, 11}, 0}, {K::Backdrop, {0, 11, 11, 1}, 0}, {K::Sprite, is, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Order counts here as well: a backdrop copy planned before the pels that update the
        // backdrop would show the old picture.
        EXPECT_EQ(planPresentation(c.in), c.steps);
    }
}

// Blink's whole screen changes colour at every step and reaches the screen
// as a fill of that colour: not one pel travels, on either colour model.
TEST(Presentation, BlinkSendsNoPels) {
    for (const bool deep : {true, false}) {
        SCOPED_TRACE(deep ? "deep colour" : "the basic colours");
        Canvas canvas(200, 100, deep);
        auto blink = make(4);
        SaverContext context = contextFor(canvas);
        blink->start(canvas, context);
        int fills = 0, changes = 0;
        for (int step = 0; step < 120; ++step) {
            // One pel is enough to know the colour, as the canvas is of one colour throughout.
            const std::uint32_t before = canvas.rgbAt(0, 0);
            blink->step(canvas);
            if (canvas.rgbAt(0, 0) != before) ++changes;
            // Nothing takes the changes between start and the first step, so whatever start drew
            // is presented together with that step.
            const std::vector<PresentStep> steps = planPresentation(In().changes(canvas.takeChanges()).in);
            EXPECT_EQ(pelsSent(steps), 0);
            for (const PresentStep& s : steps) {
                // A count of zero pels would also allow copies from a backdrop or sprite, so the
                // kind is checked too.
                EXPECT_EQ(s.kind, K::Fill);
                EXPECT_EQ(s.rgb, canvas.rgbAt(0, 0));
            }
            fills += static_cast<int>(steps.size());
        }
        // Every change of the colour is shown, as one fill.
        EXPECT_GT(changes, 100);
        // A second fill for the same change, or a fill for a step that kept its colour, would push
        // the count above the changes.
        EXPECT_EQ(fills, changes);
        blink->end();
    }
}

// Flying sends the desktop's picture once; after that every step is a copy
// inside the server: the strips the main window's picture left, from the
// backdrop, and the picture itself where it now stands.
TEST(Presentation, FlyingSendsTheDesktopOnceAndThenCopiesInsideTheServer) {
    Canvas canvas(300, 200, true);
    std::vector<std::uint32_t> desktop(300 * 200);
    // The multiplier is odd and the index stays far below 2^24, so the lower 24 bits differ for
    // every pel. The canvas is thus not of one colour, and the first presentation has to send pels
    // rather than a fill.
    for (std::size_t i = 0; i < desktop.size(); ++i) desktop[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    canvas.load(desktop.data(), 300, 200);
    SaverContext context = contextFor(canvas);
    context.savedMainWindowPos.x = 40;
    context.savedMainWindowPos.y = 30;
    context.savedMainWindowPos.cx = 120;
    context.savedMainWindowPos.cy = 80;
    PelRect sprite;
    // The saver reports just a corner; the size is added here and must agree with the cx and cy
    // given above. This call is the test's sole source for where the sprite stands.
    context.moveMainWindow = [&](int x, int y) { sprite = {x, y, 120, 80}; };
    auto flying = make(2);
    flying->start(canvas, context);
    PelRect shown;
    // Plays the part of the window between steps: shown is what the last presentation drew, sprite
    // where the picture stands now. It must be updated after planning, or was and is would be
    // equal and no strips would be planned.
    const auto present = [&] {
        const std::vector<PresentStep> steps = planPresentation(In().changes(canvas.takeChanges()).sprite(shown, sprite).in);
        shown = sprite;
        return steps;
    };
    EXPECT_EQ(pelsSent(present()), 300 * 200);
    // Through bounces off every edge.
    for (int step = 0; step < 600; ++step) {
        const PelRect before = sprite;
        flying->step(canvas);
        const std::vector<PresentStep> steps = present();
        EXPECT_EQ(pelsSent(steps), 0);
        // An assertion that ends the test, because back() on an empty vector is undefined.
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), (PresentStep{K::Sprite, sprite, 0}));
        // What it left: one pel wide strips along the sides it moved away
        // from (a side only while it bounces off an edge).
        std::int64_t left = 0;
        // Leaves out the last step, which is the sprite and was checked above; everything before
        // it must be a backdrop copy.
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            EXPECT_EQ(steps[i].kind, K::Backdrop);
            left += std::int64_t{steps[i].rect.cx} * steps[i].rect.cy;
        }
        const int dx = std::abs(sprite.x - before.x), dy = std::abs(sprite.y - before.y);
        ASSERT_LE(dx, 1);
        ASSERT_LE(dy, 1);
        // At least one axis moves at every step, even during a bounce, so there is a sprite to
        // draw again each time.
        ASSERT_GT(dx + dy, 0);
        // The area uncovered by a 120 x 80 picture: a row of 120 for a vertical move, a column of
        // 80 for a horizontal one, less the corner they share. A diagonal move gives 120 + 80 - 1
        // = 199, the strips being 120 x 1 and 1 x 79; a purely horizontal one gives 80. A larger
        // sum would mean overlapping strips, a smaller one a trail left behind.
        EXPECT_EQ(left, dy * 120 + dx * 80 - dx * dy);
    }
    flying->end();
}

}  // namespace
}  // namespace quillo
