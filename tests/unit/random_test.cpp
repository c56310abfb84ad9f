/*
 * Pins the generator behind seedRandom and randomValue to known values, shows that a seed replays
 * its run, and lets two threads draw at once. The generator's state is shared, so each test seeds
 * it before drawing and its result does not hang on what ran earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/random.h"

namespace quillo {
namespace {

std::vector<int> draw(std::size_t count) {
    std::vector<int> values(count);
    for (int& v : values) v = randomValue();
    return values;
}

TEST(Random, FollowsThePortableRandSequence) {
    struct Case {
        const char* shows;
        unsigned seed;
        std::vector<int> first;
    };
    const Case cases[] = {
        {"seed 1, the sequence of an unseeded rand()", 1, {16838, 5758, 10113, 17515, 31051, 5627}},
        {"seed 0", 0, {0, 21468, 9988, 22117}},
        {"the largest hundredths value used at start", 99, {28592, 6333, 22436, 25320}},
        {"a seed with the top bit set", 4294967295U, {15929, 4409, 9862, 26718}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        seedRandom(c.seed);
        EXPECT_EQ(draw(c.first.size()), c.first);
    }
}

TEST(Random, ReseedingReplaysAndValuesStayInRange) {
    seedRandom(7);
    const auto first = draw(5000);
    seedRandom(7);
    EXPECT_EQ(draw(5000), first);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int v) { return v >= 0 && v <= RandomMax; }));
}

TEST(Random, ThreadsShareOneSequenceWithoutLosingSteps) {
    constexpr std::size_t PerThread = 20000;
    seedRandom(12345);
    auto expected = draw(2 * PerThread);
    seedRandom(12345);
    std::vector<int> a, b;
    std::thread ta([&] { a = draw(PerThread); });
    std::thread tb([&] { b = draw(PerThread); });
    ta.join();
    tb.join();
    // Which thread gets which value depends on scheduling, so the 40000 values are joined and
    // compared sorted. A step lost or handed out twice would leave a different collection.
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(a, expected);
}

}  // namespace
}  // namespace quillo
