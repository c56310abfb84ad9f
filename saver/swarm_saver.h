// Swarm: on a black screen a few white hunted members wander while a swarm
// of coloured hunters chases them, each hunter steering toward the nearest
// hunted; every member a dash of 10 pels pointing where it flies. In some
// runs a heap with rising fumes stands at the bottom centre and the first
// hunted circles above it on an ellipse.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "saver/animation.h"

namespace quillo {

// One member, 48 bytes; the run keeps all of them in one block.
struct SwarmMember {
    double x;
    double y;
    double prevX;  // where its dash was drawn last frame, to erase it
    double prevY;
    double heading;  // radians; flies along (sin, cos) of it: 0 up, pi/2 right
    double prevHeading;
};
static_assert(sizeof(SwarmMember) == 48);

// Room for the hunted positions of a frame; the setup offers 1..9 hunted.
inline constexpr int SwarmHuntedRoom = 10;

struct PelPoint {
    int x = 0;
    int y = 0;
};

// The heading that points from (x, y) to `target`: the arc tangent of the
// differences, turned half round when the target is below; a target level
// with (x, y) gives 0, straight up.
double swarmDirection(double x, double y, PelPoint target);

// The index of the hunted a hunter at (x, y) steers for: the nearest, the
// distance kept in whole pels, so a later one wins only when it is nearer
// than that whole number and an earlier one stays on equal terms.
int nearestHunted(double x, double y, std::span<const PelPoint> hunted);

// A hunted's wandering after its move: a small random turn; past a margin of
// 60 pels put back on it with a new heading, straight up or straight down;
// and one chance in 230 of a new heading anywhere.
void wanderHunted(SwarmMember& member, int width, int height);

// The run's choices, made at its start in this order.
struct SwarmLook {
    int singleColour = 0;
    bool multiColour = false;
    bool pictureMode = false;
};

class SwarmSaver final : public Animation {
public:
    ~SwarmSaver() override;
    void start(Canvas& canvas, SaverContext& context) override;
    std::chrono::microseconds step(Canvas& canvas) override;
    void end() override;

    // For tests: the run's choices and its members (none when the block
    // could not be had).
    const SwarmLook& look() const { return look_; }
    std::span<const SwarmMember> members() const { return {members_, members_ != nullptr ? count_ : 0}; }

private:
    void frame(Canvas& canvas);
    void dash(Canvas& canvas, double x, double y, double heading, int colour) const;
    int hunterColour(int k) const;
    void steerHunted(SwarmMember& member, int k, int width, int height);
    void steerHunter(SwarmMember& member) const;
    void drawBitmap(Canvas& canvas, std::size_t which, int y) const;

    SwarmMember* members_ = nullptr;
    std::size_t count_ = 0;
    int hunted_ = 1;
    int speed_ = 1;
    bool colourChange_ = false;
    bool deepColour_ = true;
    int lineWidth_ = 1;
    SwarmLook look_;
    std::vector<PelPoint> huntedAt_;  // SwarmHuntedRoom entries
    // The picture: bitmaps 125 to 128 as rows of 0xRRGGBB from the bottom.
    std::array<std::vector<std::uint32_t>, 4> bitmaps_;
    int pictureCounter_ = 0;
    double leaderPhase_ = 0.0;
};

}  // namespace quillo
