#include "saver/swarm_saver.h"

#include <cmath>

#include "core/random.h"
#include "resources/swarm_bitmaps.h"
#include "saver/palette.h"
#include "saver/run_block.h"
#include "saver/step_rates.h"

namespace quillo {

namespace {

// The settings Swarm reads, with the setup dialog's ranges. The run clamps
// its copy too, so the hunted never outnumber the room for their positions,
// whoever passes the settings.
const std::vector<SettingRange> SwarmSettings = {
    {&Settings::swarmCount, 2, 300},
    {&Settings::swarmThickLines, 0, 1},
    {&Settings::swarmColorChange, 0, 1},
    {&Settings::swarmSpeed, 1, 25},
    {&Settings::swarmHunted, 1, 9},
};
static_assert(9 <= SwarmHuntedRoom);

constexpr Text NoMemory{"Nicht genug Speicher für Swarm-Saver!", "Not enough memory for Swarm-Saver!"};

constexpr double Pi = 3.14159;
constexpr double HalfPi = 1.570795;
constexpr double TwoPi = 6.28318;

// The bitmaps of the picture, in the order of their numbers.
constexpr int PictureBitmaps[] = {125, 126, 127, 128};
// Where the picture stands: the heap on the bottom edge, the fumes above it.
constexpr int MoundY = 0;
constexpr int FumesY = 15;
// The leader's ellipse about (width / 2, 95).
constexpr double LeaderCentreY = 95;

// The hunters' colour when they all change it together: 1..100 in the
// program's first run, then 10..100 over and over; it goes on from one run
// to the next. Only the one animation thread of a run touches it, and runs
// follow each other through the host's wait.
int SwarmColour = 0;

// 0 (up) or pi (down), each with even chance.
double newHeading() { return randomValue() % 36 / 18 * Pi; }

}  // namespace

double swarmDirection(double x, double y, PelPoint target) {
    double a = 0.0;
    if (y - target.y != 0.0) a = std::atan((x - target.x) / (y - target.y));
    if (target.y < y) a += Pi;
    if (a > Pi) a -= TwoPi;
    return a;
}

SwarmSaver::~SwarmSaver() { end(); }

void SwarmSaver::start(Canvas& canvas, SaverContext& context) {
    const int width = canvas.width(), height = canvas.height();
    deepColour_ = canvas.deepColour();
    canvas.fillAll(ClrBlack);
    look_.singleColour = deepColour_ ? randomValue() % 80 + 20
                                             : BasicColours[static_cast<std::size_t>(1 + randomValue() % 15)];
    look_.multiColour = randomValue() % 100 < 50;
    look_.pictureMode = randomValue() % 100 < 20;
    Settings settings = context.settings;
    clampSettings(settings, SwarmSettings);
    hunted_ = settings.swarmHunted;
    speed_ = settings.swarmSpeed;
    colourChange_ = settings.swarmColorChange == 1;
    lineWidth_ = settings.swarmThickLines == 1 ? 2 : 1;
    count_ = static_cast<std::size_t>(settings.swarmCount) + static_cast<std::size_t>(hunted_);
    members_ = static_cast<SwarmMember*>(allocateRunBlock(count_ * sizeof(SwarmMember)));
    if (members_ == nullptr) {
        if (context.showError) context.showError(ErrorTitle, NoMemory);
        return;
    }
    huntedAt_.assign(SwarmHuntedRoom, PelPoint{});
    if (look_.pictureMode) {
        for (std::size_t i = 0; i < bitmaps_.size(); ++i) bitmaps_[i] = pixelArtRgb(*swarmBitmap(PictureBitmaps[i]));
        pictureCounter_ = 0;
        leaderPhase_ = 0.0;
    }
    members_[0] = {.x = static_cast<double>(width / 2), .y = static_cast<double>(height / 2), .prevX = 0,
                   .prevY = 0, .heading = Pi, .prevHeading = Pi};
    for (std::size_t k = 1; k < count_; ++k) {
        const int x = randomValue() % width;
        const int y = randomValue() % height;
        members_[k] = {.x = static_cast<double>(x), .y = static_cast<double>(y), .prevX = 0, .prevY = 0,
                       .heading = 0, .prevHeading = 0};
    }
    if (look_.pictureMode) {
        members_[1].x = width / 2;
        members_[1].y = LeaderCentreY + 40;
        members_[1].heading = HalfPi;
    }
}

std::chrono::microseconds SwarmSaver::step(Canvas& canvas) {
    if (members_ == nullptr) return StartFailedStep;
    frame(canvas);
    return SwarmStep;
}

void SwarmSaver::frame(Canvas& canvas) {
    const int width = canvas.width(), height = canvas.height();
    SwarmColour = SwarmColour + 1 > 100 ? 10 : SwarmColour + 1;
    if (look_.pictureMode) {
        pictureCounter_ = pictureCounter_ + 1 > 30 ? 0 : pictureCounter_ + 1;
        // The heap is repaired every 5 frames, the fumes change every 10.
        if (pictureCounter_ % 5 == 0) drawBitmap(canvas, 0, MoundY);
        if (pictureCounter_ == 10) drawBitmap(canvas, 1, FumesY);
        if (pictureCounter_ == 20) drawBitmap(canvas, 2, FumesY);
        if (pictureCounter_ == 30) drawBitmap(canvas, 3, FumesY);
    }
    for (std::size_t k = 0; k < count_; ++k) {
        SwarmMember& m = members_[k];
        dash(canvas, m.prevX, m.prevY, m.prevHeading, ClrBlack);
        m.prevX = m.x;
        m.prevY = m.y;
        m.prevHeading = m.heading;
        const bool hunted = k < static_cast<std::size_t>(hunted_);
        int colour = ClrWhite;
        if (hunted)
            huntedAt_[k] = {static_cast<int>(m.x), static_cast<int>(m.y)};
        else
            colour = hunterColour(static_cast<int>(k));
        dash(canvas, m.x, m.y, m.heading, colour);
        m.x = m.x + std::sin(m.heading) * 3.0 * speed_;
        m.y = m.y + std::cos(m.heading) * 3.0 * speed_;
        if (hunted)
            steerHunted(m, static_cast<int>(k), width, height);
        else
            steerHunter(m);
        if (m.heading > Pi) m.heading -= TwoPi;
        if (m.heading < -Pi) m.heading += TwoPi;
    }
}

void SwarmSaver::dash(Canvas& canvas, double x, double y, double heading, int colour) const {
    const int a = static_cast<int>(x), b = static_cast<int>(y);
    canvas.line(a, b, static_cast<int>(a + 10 * std::sin(heading)), static_cast<int>(b + 10 * std::cos(heading)),
                colour, lineWidth_);
}

int SwarmSaver::hunterColour(int k) const {
    if (deepColour_) {
        if (colourChange_) return SwarmColour;
        return look_.multiColour ? k % 10 * 10 + 10 : look_.singleColour;
    }
    // Changing colour without the palette: a random one for every hunter in
    // every frame, black too.
    if (colourChange_) return BasicColours[static_cast<std::size_t>(randomValue() % 16)];
    return look_.multiColour ? BasicColours[static_cast<std::size_t>(1 + k % 15)] : look_.singleColour;
}

void wanderHunted(SwarmMember& m, int width, int height) {
    m.heading = m.heading + (randomValue() % 3 - 1) * 0.125;
    if (m.x < 60) {
        m.x = 60;
        m.heading = newHeading();
    }
    if (m.y < 60) {
        m.y = 60;
        m.heading = newHeading();
    }
    if (m.x > width - 60) {
        m.x = width - 60;
        m.heading = newHeading();
    }
    if (m.y > height - 60) {
        m.y = height - 60;
        m.heading = newHeading();
    }
    if (randomValue() % 230 == 0) m.heading = newHeading();
}

int nearestHunted(double x, double y, std::span<const PelPoint> hunted) {
    // The best distance is kept in whole pels, so a later one wins only when
    // it is nearer than that whole number.
    int best = 9999;
    int target = 0;
    for (std::size_t i = 0; i < hunted.size(); ++i) {
        const PelPoint at = hunted[i];
        const double d = std::sqrt((x - at.x) * (x - at.x) + (y - at.y) * (y - at.y));
        if (best > d) {
            best = static_cast<int>(d);
            target = static_cast<int>(i);
        }
    }
    return target;
}

void SwarmSaver::steerHunted(SwarmMember& m, int k, int width, int height) {
    if (look_.pictureMode && k == 0) {
        // The leader runs clockwise round its ellipse, heading along it.
        leaderPhase_ = leaderPhase_ + speed_ * 0.04;
        m.x = std::sin(leaderPhase_) * 100.0 + width / 2;
        m.y = std::cos(leaderPhase_) * 40.0 + LeaderCentreY;
        // The phase grows on without end, so the heading is brought back
        // into one turn however many turns it has gone (below two turns the
        // same as subtracting 6.28318 once); the frame's range check then
        // keeps it within -pi..pi like every other heading.
        m.heading = leaderPhase_ + HalfPi;
        if (m.heading > TwoPi) m.heading = std::fmod(m.heading, TwoPi);
        return;
    }
    wanderHunted(m, width, height);
}

void SwarmSaver::steerHunter(SwarmMember& m) const {
    const int target = nearestHunted(m.x, m.y, {huntedAt_.data(), static_cast<std::size_t>(hunted_)});
    const double a = swarmDirection(m.x, m.y, huntedAt_[static_cast<std::size_t>(target)]);
    // The shorter way round.
    const double t = speed_ * 0.07;
    if (std::fabs(a - m.heading) < Pi)
        m.heading = a - m.heading > 0 ? m.heading + t : m.heading - t;
    else
        m.heading = a - m.heading > 0 ? m.heading - t : m.heading + t;
    m.heading = m.heading + (randomValue() % 3 - 1) / 6.0;
}

void SwarmSaver::drawBitmap(Canvas& canvas, std::size_t which, int y) const {
    const PixelArt& art = *swarmBitmap(PictureBitmaps[which]);
    canvas.writeBlock(canvas.width() / 2 - 16, y, art.width, art.height, bitmaps_[which].data(), art.width);
}

void SwarmSaver::end() {
    freeRunBlock(members_);
    members_ = nullptr;
    count_ = 0;
    huntedAt_.clear();
    for (auto& bitmap : bitmaps_) bitmap.clear();
}

namespace {

[[maybe_unused]] const bool Registered = registerAnimation({
    .number = 6,
    .label = "Swarm",
    .surface = SaverSurface::Window,
    .settings = SwarmSettings,
    .make = [] { return std::make_unique<SwarmSaver>(); },
});

}  // namespace

}  // namespace quillo
