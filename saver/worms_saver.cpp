#include "saver/worms_saver.h"

#include <cmath>

#include "core/random.h"
#include "saver/palette.h"
#include "saver/run_block.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

// The settings Worms reads, with the setup dialog's ranges.
const std::vector<SettingRange> WormsSettings = {
    {&Settings::wormCount, 1, 300},
    {&Settings::wormThickLines, 0, 1},
};

constexpr Text NoMemory{"Nicht genug Speicher für Worm-Saver!", "Not enough memory for Worm-Saver!"};

// The colour of looks 1 and 2, 0..111; it goes on from one run to the next
// for as long as the program runs. Only the one animation thread of a run
// touches it, and runs follow each other through the host's wait.
int WormColour = 0;

double radians(int degrees) { return degrees / 180.0 * 3.14159; }

void turnWorm(WormRecord& worm) {
    worm.angle += worm.turn;
    if (worm.angle > 360) worm.angle -= 360;
    if (worm.angle < 0) worm.angle += 360;
}

// Dot i of the worm, one step on from dot `from` in the worm's direction.
void stepDot(WormRecord& worm, int i, int from, int width, int height) {
    // The records are packed: their doubles are worked on as copies.
    const double a = radians(worm.angle);
    double x = worm.x[from] + std::sin(a);
    double y = worm.y[from] + std::cos(a);
    wrapWormDot(x, y, width, height);
    worm.x[i] = x;
    worm.y[i] = y;
}

// A dot is a line of length zero, thick with the thick lines.
void dot(Canvas& canvas, const WormRecord& worm, int i, int colour, int width) {
    const int x = static_cast<int>(worm.x[i]), y = static_cast<int>(worm.y[i]);
    canvas.line(x, y, x, y, colour, width);
}

}  // namespace

void wrapWormDot(double& x, double& y, int width, int height) {
    if (x < 0) x = width;
    if (y < 0) y = height;
    if (x > width) x = 0;
    if (y > height) y = 0;
}

WormsSaver::~WormsSaver() { end(); }

void WormsSaver::start(Canvas& canvas, SaverContext& context) {
    const int width = canvas.width(), height = canvas.height();
    canvas.fillAll(ClrBlack);
    look_ = randomValue() % 3;
    Settings settings = context.settings;
    clampSettings(settings, WormsSettings);
    count_ = settings.wormCount;
    worms_ = static_cast<WormRecord*>(allocateRunBlock(count_ * sizeof(WormRecord)));
    if (worms_ == nullptr) {
        if (context.showError) context.showError(ErrorTitle, NoMemory);
        return;
    }
    for (std::size_t w = 0; w < count_; ++w) {
        WormRecord& worm = worms_[w];
        const int sx = randomValue() % width;
        const int sy = randomValue() % height;
        worm.angle = randomValue() % 360;
        worm.turn = randomValue() % 9 - 4;
        worm.head = 0;
        for (int i = 0; i < WormDots; ++i) {
            if (look_ == WormGraded || i == 0) {
                worm.x[i] = sx;
                worm.y[i] = sy;
            } else {
                stepDot(worm, i, i - 1, width, height);
                turnWorm(worm);
            }
        }
    }
    lineWidth_ = settings.wormThickLines == 1 ? 2 : 1;
}

std::chrono::microseconds WormsSaver::step(Canvas& canvas) {
    if (worms_ == nullptr) return StartFailedStep;
    frame(canvas);
    return WormsStep;
}

void WormsSaver::frame(Canvas& canvas) {
    const int width = canvas.width(), height = canvas.height();
    const bool deep = canvas.deepColour();
    WormColour = WormColour >= SaverPaletteSize - 1 ? 0 : WormColour + 1;
    for (std::size_t w = 0; w < count_; ++w) {
        WormRecord& worm = worms_[w];
        int j = worm.head;
        if (look_ == WormGraded) {
            // From the newest dot (colour 0) round the ring to the one just
            // behind it (colour 34).
            for (int i = 0; i < WormDots; ++i) {
                dot(canvas, worm, j, deep ? i : BasicColours[static_cast<std::size_t>(i % 16)], lineWidth_);
                j = j + 1 == WormDots ? 0 : j + 1;
            }
        } else {
            dot(canvas, worm, j, deep ? WormColour : BasicColours[static_cast<std::size_t>(WormColour % 16)],
                lineWidth_);
            // The oldest dot goes, so the worm keeps its length.
            if (look_ == WormErased) dot(canvas, worm, j + 1 == WormDots ? 0 : j + 1, ClrBlack, lineWidth_);
        }
        j = worm.head;
        worm.head = worm.head + 1 == WormDots ? 0 : worm.head + 1;
        stepDot(worm, worm.head, j, width, height);
        turnWorm(worm);
        if (randomValue() % 100 == 1) worm.turn = randomValue() % 9 - 4;
    }
}

void WormsSaver::end() {
    freeRunBlock(worms_);
    worms_ = nullptr;
    count_ = 0;
}

namespace {

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 5,
    .label = "Worms",
    .surface = SaverSurface::Window,
    .settings = WormsSettings,
    .make = [] { return std::make_unique<WormsSaver>(); },
});

}  // namespace

}  // namespace quillo
