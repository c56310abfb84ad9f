/*
 * Checks the choices a setup window offers without opening one: which animations its column lists,
 * what the part size drop-down shows and stores, and how screen corners turn into points and back.
 * Nearly all of it runs as tables of cases under SCOPED_TRACE, so a failure names its row. The
 * tests hand in their own animation entries, settings and a 1024 x 768 screen, so the results
 * depend neither on the registry nor on the machine's display. No state passes from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/setup_choices.h"
#include "saver/animation.h"

namespace quillo {
namespace {

TEST(SetupChoices, TheColumnListsTheAnimationsWithoutOptionsAlphabetically) {
    struct Case {
        const char* shows;
        std::vector<int> registered;
        std::vector<std::string> column;
    };
    // The fourteen as they will be, by number; five read settings.
    const std::vector<const char*> labels{"Black", "Flying", "Lines", "Blink", "Worms",   "Swarm",   "Puzzle",
                                          "Rain",  "Eyes",   "Torch", "Acid",  "Splines", "Blurred", "Clock"};
    const std::vector<int> withOptions{5, 6, 7, 9, 10};
    // Labels are in number order, so a sorted column shows the sorting at work. With 1 to 5
    // registered, Worms (5) drops out for its settings and four names remain.
    const Case cases[] = {
        {"all fourteen: the nine without options",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {"Acid", "Black", "Blink", "Blurred", "Clock", "Flying", "Lines", "Rain", "Splines"}},
        {"only those the program has", {1, 2, 3, 4, 5}, {"Black", "Blink", "Flying", "Lines"}},
        {"none", {}, {}},
    };
    std::vector<AnimationEntry> entries;
    for (int number = 1; number <= 14; ++number) {
        AnimationEntry entry{.number = number, .label = labels[static_cast<std::size_t>(number - 1)],
                             .settings = {}, .make = {}};
        // One setting is enough to mark an entry as having options; which setting it is makes no
        // difference here, so all five share the same one.
        if (std::find(withOptions.begin(), withOptions.end(), number) != withOptions.end())
            entry.settings = {{&Settings::wormCount, 1, 300}};
        entries.push_back(entry);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The pointers are taken only now that entries is complete, since a later push_back could
        // move its elements and leave them dangling.
        std::vector<const AnimationEntry*> registered;
        for (int number : c.registered) registered.push_back(&entries[static_cast<std::size_t>(number - 1)]);
        std::vector<std::string> names;
        for (const AnimationEntry* entry : saverColumn(registered)) names.push_back(entry->label);
        EXPECT_EQ(names, c.column);
    }
}

TEST(SetupChoices, ThePartSizeDropDownAndWhatOkStores) {
    const std::vector<std::string> entries{"Random", "4", "8", "16", "32", "40", "60", "80", "100", "120"};
    struct Case {
        const char* shows;
        std::uint16_t stored;
        int selected;  // at opening
    };
    // The list has ten entries, so 9 is the last valid index and -1 stands for no selection.
    const Case opening[] = {
        {"0 selects Random", 0, 0},
        {"3 selects 16", 3, 3},
        {"9 selects 120", 9, 9},
        {"a value beyond the list selects nothing", 10, -1},
        {"so does a large one", 65535, -1},
    };
    for (const Case& c : opening) {
        SCOPED_TRACE(c.shows);
        const PartSizeChoices choices = partSizeChoices(c.stored);
        EXPECT_EQ(std::vector<std::string>(choices.entries.begin(), choices.entries.end()), entries);
        EXPECT_EQ(choices.selected, c.selected);
    }
    struct Stored {
        int selection;
        std::uint16_t stored;
    };
    // No selection stores 0, the value of Random. A stored 10 therefore opens as -1, and storing
    // that selection gives 0, not 10 again.
    for (const Stored& c : {Stored{-1, 0}, Stored{0, 0}, Stored{4, 4}, Stored{9, 9}}) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(storedPartSize(c.selection), c.stored);
    }
}

TEST(SetupChoices, ThePuzzleCellSizeOfEachChoice) {
    struct Case {
        int t;
        int size;
    };
    // Choices outside 0 to 8 fall back to 60, the size that choice 5 also gives.
    const Case cases[] = {{0, 4},   {1, 8},   {2, 16},  {3, 32},  {4, 40}, {5, 60},
                          {6, 80},  {7, 100}, {8, 120}, {9, 60},  {-1, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(puzzleCellSize(c.t), c.size);
    }
    // The drop-down's entries after "Random" name these sizes.
    const PartSizeChoices choices = partSizeChoices(0);
    // The list is shifted by one because Random comes first: entry 1 reads "4", which is
    // PuzzleCellSizes[0].
    for (std::size_t i = 0; i < PuzzleCellSizes.size(); ++i)
        EXPECT_EQ(choices.entries[i + 1], std::to_string(PuzzleCellSizes[i]));
}

TEST(SetupChoices, CornersOfTheScreenFromTheLowerLeft) {
    struct Case {
        const char* shows;
        ScreenPoint point;
        std::optional<Corner> corner;
    };
    // The far corners lie on the last pel, 1024 - 1 and 768 - 1, and both coordinates must match
    // exactly.
    const Case cases[] = {
        {"origin is bottom left", {0, 0}, Corner::BottomLeft},
        {"top left", {0, 767}, Corner::TopLeft},
        {"top right", {1023, 767}, Corner::TopRight},
        {"bottom right", {1023, 0}, Corner::BottomRight},
        {"no corner", {NoCorner, NoCorner}, std::nullopt},
        {"a corner of a larger screen", {1279, 1023}, std::nullopt},
        {"one coordinate right", {1023, 5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(cornerAt(c.point, 1024, 768), c.corner);
        // Only a recognised corner can be turned back into a point, and it must give the very
        // point it came from.
        if (c.corner) {
            EXPECT_EQ(cornerPoint(*c.corner, 1024, 768), c.point);
        }
    }
}

TEST(SetupChoices, StoringTheCorners) {
    struct Case {
        const char* shows;
        ScreenPoint activateBefore, blockBefore;
        std::optional<Corner> activate, block;
        ScreenPoint activateAfter, blockAfter;
    };
    constexpr ScreenPoint none{NoCorner, NoCorner};
    // An empty choice leaves the stored point alone, even one that fits no corner of this screen.
    // The two points are compared after the choices are applied: in the fourth row the chosen
    // block corner becomes (1023, 0), equals the stored activate corner and is dropped. The
    // activate corner wins each such clash.
    const Case cases[] = {
        {"both chosen, apart", {0, 0}, none, Corner::TopRight, Corner::BottomLeft, {1023, 767}, {0, 0}},
        {"both on one corner: no block corner", {0, 0}, none, Corner::TopLeft, Corner::TopLeft, {0, 767}, none},
        {"nothing chosen keeps unknown points", {1279, 1023}, {1279, 0}, {}, {}, {1279, 1023}, {1279, 0}},
        {"block chosen onto the stored activate corner", {1023, 0}, none, {}, Corner::BottomRight, {1023, 0}, none},
        {"stored points already equal", {0, 0}, {0, 0}, {}, {}, {0, 0}, none},
        {"no block corner stays none", {0, 767}, none, {}, {}, {0, 767}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Settings s;
        s.activateCornerX = c.activateBefore.x;
        s.activateCornerY = c.activateBefore.y;
        s.blockCornerX = c.blockBefore.x;
        s.blockCornerY = c.blockBefore.y;
        storeCorners(s, c.activate, c.block, 1024, 768);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((ScreenPoint{s.activateCornerX, s.activateCornerY}), c.activateAfter);
        EXPECT_EQ((ScreenPoint{s.blockCornerX, s.blockCornerY}), c.blockAfter);
    }
}

}  // namespace
}  // namespace quillo
