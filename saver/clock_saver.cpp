// Clock: the date and, below it, the time with seconds on a black screen,
// drawn again at every change of the second in a new colour, and now and
// then at another place.
//
// Between the seconds the animation sleeps: its step returns the time left
// until the next change, so the host's wait ends at that change, or at once
// when the saver is to stop.
#include "saver/clock_saver.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/random.h"
#include "saver/colour_counter.h"
#include "saver/palette.h"

namespace quillo {

namespace {

// Lives for the program run; only the one animation thread of a run touches
// it, and runs follow each other through the host's wait.
int ClockColour = ColourCounterFirst;

// The time line stands this far below the date line.
constexpr int LineDistance = 20;

}  // namespace

ClockLines clockLines(const ClockReading& reading) {
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", reading.day, reading.month, reading.year);
    std::snprintf(time, sizeof time, "-%02d:%02d:%02d-", reading.hour, reading.minute, reading.second);
    return {date, time};
}

std::chrono::microseconds untilNextSecond(const ClockReading& reading) {
    // The reading's hundredths are cut off, not rounded: waiting for the
    // rest of the second never ends before the change.
    return std::chrono::milliseconds{10 * (100 - std::clamp(reading.hundredths, 0, 99))};
}

int clockColourCounter() { return ClockColour; }

namespace {

class ClockSaver final : public Animation {
public:
    explicit ClockSaver(std::function<ClockReading()> clock) : clock_(std::move(clock)) {}

    void start(Canvas& canvas, SaverContext& context) override {
        canvas.fillAll(ClrBlack);
        width_ = canvas.width();
        height_ = canvas.height();
        textMask_ = context.textMask;
        x_ = randomValue() % width_;
        y_ = randomValue() % height_;
        shownSecond_ = clock_().second;
    }

    std::chrono::microseconds step(Canvas& canvas) override {
        const ClockReading reading = clock_();
        if (reading.second != shownSecond_) {
            shownSecond_ = reading.second;
            draw(canvas, reading);
        }
        // Drawing may have taken the clock past the next change.
        const ClockReading now = clock_();
        return now.second != shownSecond_ ? std::chrono::microseconds{0} : untilNextSecond(now);
    }

private:
    void draw(Canvas& canvas, const ClockReading& reading) {
        const int colour = counterColour(ClockColour, canvas.deepColour());
        ClockColour = nextCounter(ClockColour);
        if (randomValue() % 10 < 1) {
            x_ = randomValue() % width_;
            y_ = randomValue() % height_;
        }
        canvas.fillAll(ClrBlack);
        if (!textMask_) return;
        const ClockLines lines = clockLines(reading);
        canvas.drawMask(x_, y_, textMask_(lines.date), colour);
        canvas.drawMask(x_, y_ - LineDistance, textMask_(lines.time), colour);
    }

    std::function<ClockReading()> clock_;
    std::function<TextMask(const std::string&)> textMask_;
    int width_ = 0;
    int height_ = 0;
    int x_ = 0;
    int y_ = 0;
    int shownSecond_ = 0;
};

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 14,
    .label = "Clock",
    .surface = SaverSurface::Window,
    .settings = {},
    .make = [] { return makeClockSaver(readClock); },
});

}  // namespace

std::unique_ptr<Animation> makeClockSaver(std::function<ClockReading()> clock) {
    return std::make_unique<ClockSaver>(std::move(clock));
}

}  // namespace quillo
