// The random choice of an animation: only enabled ones, Black when none is,
// and only animations the program has.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/settings.h"
#include "saver/saver_choice.h"
#include "saver/saver_state.h"

namespace quillo {
namespace {

// Switches off every flag, then sets those named. Animation numbers start at 1 and the flags at 0,
// so Lines, number 3, is element 2; a number of 0 would index outside the array.
Settings enabling(std::initializer_list<int> numbers) {
    Settings settings;
    settings.saverEnabled.fill(0);
    for (int number : numbers) settings.saverEnabled[static_cast<std::size_t>(number - 1)] = 1;
    return settings;
}

TEST(SaverChoice, PicksOnlyEnabledAnimationsTheProgramHas) {
    struct Case {
        std::string shows;
        Settings settings;
        std::set<int> chosen;   // over many draws
        bool blackEnabled;      // element 0 afterwards
    };
    std::vector<Case> cases = {
        {"none enabled: Black becomes enabled and runs", enabling({}), {1}, true},
        {"only Lines: always Lines", enabling({3}), {3}, false},
        {"only Blink: always Blink", enabling({4}), {4}, false},
        {"Flying and Blink: both, nothing else", enabling({2, 4}), {2, 4}, false},
        {"all four", enabling({1, 2, 3, 4}), {1, 2, 3, 4}, true},
    };
    std::set<int> lacking, all;
    // Sorts the numbers by whether the registry knows them, so the cases added below fit the
    // animations that are actually linked in.
    for (int number = 1; number <= 14; ++number) (findAnimation(number) == nullptr ? lacking : all).insert(number);
    if (!lacking.empty()) {
        // A flag of an animation the program does not have counts for nothing.
        const int u = *lacking.begin();
        cases.push_back({"only an animation the program lacks counts as none", enabling({u}), {1}, true});
        cases.push_back({"one the program lacks beside Lines is passed over", enabling({u, 3}), {3}, false});
    } else {
        cases.push_back({"only Worms: always Worms", enabling({5}), {5}, false});
        cases.push_back({"only Clock, the last: always Clock", enabling({14}), {14}, false});
        cases.push_back({"all fourteen: each comes up",
                         enabling({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), all, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::set<int> chosen;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            seedRandom(seed);
            // A fresh copy for each seed, because the pick may switch on Black in the settings it
            // is given, and that would carry over into the next draw.
            Settings settings = c.settings;
            const int number = pickRandomSaver(settings);
            chosen.insert(number);
            EXPECT_EQ(SaverState.load(), number);
            EXPECT_EQ(settings.saverEnabled[0], c.blackEnabled ? 1u : 0u);
            Settings untouched = c.settings;
            // Element 0 was checked on its own above, so it is taken over here; the comparison
            // then shows that the other flags were left alone.
            untouched.saverEnabled[0] = settings.saverEnabled[0];
            EXPECT_EQ(settings.saverEnabled, untouched.saverEnabled);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
    // The pick stores its number in shared state, which is put back for the tests that follow.
    SaverState.store(SaverNone);
}

TEST(SaverChoice, DrawsUntilAnEnabledNumberComesUp) {
    // rand() % 14 + 1 again and again: the first value naming Lines or Blink.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        int expected = 0;
        while (expected != 3 && expected != 4) expected = randomValue() % 14 + 1;
        // Seeded again so that the pick sees the values just consumed. Seed 1 begins with 16838,
        // 5758 and 10113, which name 11, 5 and 6; all three are passed over, each costing one
        // draw.
        seedRandom(seed);
        Settings settings = enabling({3, 4});
        EXPECT_EQ(pickRandomSaver(settings), expected);
    }
    SaverState.store(SaverNone);
}

}  // namespace
}  // namespace quillo
