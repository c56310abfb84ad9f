// Clock on an off-screen canvas with a seeded generator and a clock of the
// test's own: the two lines of text, the redraw at each change of the
// second, the jumps to another place, and the pause until the next change.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/clock.h"
#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/clock_saver.h"
#include "saver/colour_counter.h"
#include "saver/palette.h"
#include "tests/unit/saver_test_support.h"

namespace quillo {
namespace {

using std::chrono::milliseconds;
using std::chrono::microseconds;

ClockReading at(int hour, int minute, int second, int hundredths = 0) {
    ClockReading r = clockReadingAt(3, 3, 1999, hour, minute, second);
    r.hundredths = hundredths;
    return r;
}

// Readings handed out one per call; the last one stays.
struct FakeClock {
    std::deque<ClockReading> readings{at(9, 5, 7)};
    int calls = 0;
    ClockReading operator()() {
        ++calls;
        const ClockReading r = readings.front();
        if (readings.size() > 1) readings.pop_front();
        return r;
    }
    void set(const ClockReading& r) { readings = {r}; }
};

// Text as one pel at the place it is drawn, and the lines asked for.
struct FakeText {
    std::vector<std::string> lines;
};
SaverContext contextWith(const Canvas& canvas, FakeText* text) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    if (text != nullptr)
        context.textMask = [text](const std::string& line) {
            text->lines.push_back(line);
            return TextMask{1, 1, 1, {1}};
        };
    return context;
}

TEST(ClockSaver, IsRegisteredWithoutSettings) {
    const AnimationEntry* entry = findAnimation(14);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->label), "Clock");
    EXPECT_EQ(entry->surface, SaverSurface::Window);
    EXPECT_TRUE(entry->settings.empty());
}

TEST(ClockSaver, ShowsTheDateAndBelowItTheTime) {
    struct Case {
        ClockReading reading;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {clockReadingAt(3, 3, 1999, 9, 5, 7), "03.03.1999", "-09:05:07-"},
        {clockReadingAt(31, 12, 2026, 23, 59, 59), "31.12.2026", "-23:59:59-"},
        {clockReadingAt(1, 1, 2000, 0, 0, 0), "01.01.2000", "-00:00:00-"},
    };
    for (const Case& c : cases) {
        const ClockLines lines = clockLines(c.reading);
        EXPECT_EQ(lines.date, c.date);
        EXPECT_EQ(lines.time, c.time);
    }
}

TEST(ClockSaver, RedrawsAtEachChangeOfTheSecondNowAndThenSomewhereElse) {
    constexpr int W = 300, H = 200;
    constexpr unsigned Seed = 4;
    seedRandom(Seed);
    std::vector<int> v(200);
    for (int& value : v) value = randomValue();
    seedRandom(Seed);
    Canvas canvas(W, H, true);
    FakeText text;
    SaverContext context = contextWith(canvas, &text);
    FakeClock clock;
    clock.set(at(9, 5, 7, 30));
    auto saver = makeClockSaver(std::ref(clock));
    saver->start(canvas, context);
    std::size_t next = 0;
    int x = v[next++] % W, y = v[next++] % H;
    // Nothing until the second changes.
    saver->step(canvas);
    EXPECT_TRUE(litPels(canvas).empty());
    EXPECT_TRUE(text.lines.empty());
    int colour = clockColourCounter();
    int jumps = 0;
    for (int second = 8; second < 60; ++second) {
        SCOPED_TRACE(second);
        clock.set(at(9, 5, second, 0));
        saver->step(canvas);
        // The colour first, then one chance in ten of a new place.
        if (v[next++] % 10 < 1) {
            x = v[next++] % W;
            y = v[next++] % H;
            ++jumps;
        }
        const std::uint32_t rgb = paletteRgb(counterColour(colour, true));
        colour = nextCounter(colour);
        EXPECT_EQ(clockColourCounter(), colour);
        std::vector<std::pair<int, int>> expected{{x, y - 20}, {x, y}};
        if (y < 20) expected.erase(expected.begin());
        EXPECT_EQ(litPels(canvas), expected);
        EXPECT_EQ(canvas.rgbAt(x, y), rgb);
        ASSERT_EQ(text.lines.size(), 2u);
        EXPECT_EQ(text.lines[0], clockLines(at(9, 5, second)).date);
        EXPECT_EQ(text.lines[1], clockLines(at(9, 5, second)).time);
        text.lines.clear();
        // The same second again draws nothing.
        clock.set(at(9, 5, second, 50));
        saver->step(canvas);
        EXPECT_TRUE(text.lines.empty());
    }
    EXPECT_GE(jumps, 3);
    saver->end();
}

TEST(ClockSaver, ThePauseEndsAtTheNextChangeOfTheSecond) {
    // The saver started at 9:05:07.00 and runs without a font: the screen
    // stays black.
    struct Case {
        const char* shows;
        std::vector<ClockReading> readings;  // those the step reads
        microseconds pause;
    };
    const Case cases[] = {
        {"the same second, 30 hundredths in", {at(9, 5, 7, 30)}, milliseconds{700}},
        {"the same second, at its last hundredth", {at(9, 5, 7, 99)}, milliseconds{10}},
        {"a new second, drawn at its start", {at(9, 5, 8, 0)}, milliseconds{1000}},
        {"a new second, drawn late in it", {at(9, 5, 8, 40)}, milliseconds{600}},
        {"the drawing took the clock into the next second", {at(9, 5, 8, 99), at(9, 5, 9, 1)}, microseconds{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Canvas canvas(200, 100, true);
        SaverContext context = contextWith(canvas, nullptr);
        FakeClock clock;
        auto saver = makeClockSaver(std::ref(clock));
        saver->start(canvas, context);
        clock.readings.assign(c.readings.begin(), c.readings.end());
        EXPECT_EQ(saver->step(canvas), c.pause);
        EXPECT_TRUE(litPels(canvas).empty());
        saver->end();
    }
}

TEST(ClockSaver, WaitsForTheNextSecondWithoutReadingTheClockOverAndOver) {
    // A clock that changes its second only after a thousand readings: the
    // step comes back at once with the pause, so the host's wait sees a stop
    // as soon as it is asked for.
    Canvas canvas(200, 100, true);
    FakeText text;
    SaverContext context = contextWith(canvas, &text);
    FakeClock clock;
    clock.readings.assign(1000, at(9, 5, 7, 20));
    clock.readings.push_back(at(9, 5, 8));
    auto saver = makeClockSaver(std::ref(clock));
    saver->start(canvas, context);
    const int before = clock.calls;
    EXPECT_EQ(saver->step(canvas), milliseconds{800});
    EXPECT_LE(clock.calls - before, 2);
    EXPECT_TRUE(text.lines.empty());
    saver->end();
}

}  // namespace
}  // namespace quillo
