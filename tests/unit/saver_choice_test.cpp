// The random choice of an animation: only enabled ones, Black when none is,
// and only animations the program has.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "core/random.h"
#include "core/settings.h"
#include "saver/saver_choice.h"
#include "saver/saver_state.h"

namespace quillo {
namespace {

Settings enabling(std::initializer_list<int> numbers) {
    Settings settings;
    settings.saverEnabled.fill(0);
    for (int number : numbers) settings.saverEnabled[static_cast<std::size_t>(number - 1)] = 1;
    return settings;
}

TEST(SaverChoice, PicksOnlyEnabledAnimationsTheProgramHas) {
    // Animation 5 (Worms) is not part of the program yet.
    ASSERT_EQ(findAnimation(5), nullptr);
    struct Case {
        const char* shows;
        Settings settings;
        std::set<int> chosen;   // over many draws
        bool blackEnabled;      // element 0 afterwards
    };
    const Case cases[] = {
        {"none enabled: Black becomes enabled and runs", enabling({}), {1}, true},
        {"only Lines: always Lines", enabling({3}), {3}, false},
        {"only Blink: always Blink", enabling({4}), {4}, false},
        {"Flying and Blink: both, nothing else", enabling({2, 4}), {2, 4}, false},
        {"all four", enabling({1, 2, 3, 4}), {1, 2, 3, 4}, true},
        {"only an animation the program lacks counts as none", enabling({5}), {1}, true},
        {"one the program lacks beside Lines is passed over", enabling({5, 3, 14}), {3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::set<int> chosen;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            seedRandom(seed);
            Settings settings = c.settings;
            const int number = pickRandomSaver(settings);
            chosen.insert(number);
            EXPECT_EQ(SaverState.load(), number);
            EXPECT_EQ(settings.saverEnabled[0], c.blackEnabled ? 1u : 0u);
            Settings untouched = c.settings;
            untouched.saverEnabled[0] = settings.saverEnabled[0];
            EXPECT_EQ(settings.saverEnabled, untouched.saverEnabled);
        }
        EXPECT_EQ(chosen, c.chosen);
    }
    SaverState.store(SaverNone);
}

TEST(SaverChoice, DrawsUntilAnEnabledNumberComesUp) {
    // rand() % 14 + 1 again and again: the first value naming Lines or Blink.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        int expected = 0;
        while (expected != 3 && expected != 4) expected = randomValue() % 14 + 1;
        seedRandom(seed);
        Settings settings = enabling({3, 4});
        EXPECT_EQ(pickRandomSaver(settings), expected);
    }
    SaverState.store(SaverNone);
}

}  // namespace
}  // namespace quillo
