// Worms: chains of 35 dots crawling over a black screen one pel a frame,
// each curving slowly at random and wrapping round at the edges, in one of
// three looks a run: a body graded in colour and redrawn every frame, a body
// of fixed length whose tail is erased, or an endless trail.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "saver/animation.h"

namespace quillo {

inline constexpr int WormDots = 35;

// One worm, 572 bytes; the run keeps all of them in one block. Packed to 4
// bytes, so the doubles of every other record are not on an 8-byte boundary:
// read and write them by value, never through a reference or pointer.
#pragma pack(push, 4)
struct WormRecord {
    double x[WormDots];  // the dots, a ring buffer
    double y[WormDots];
    std::int32_t head;   // index of the newest dot
    std::int32_t angle;  // heading in whole degrees, 0..360; 0 is up, 90 right
    std::int32_t turn;   // degrees added to angle each frame, -4..4
};
#pragma pack(pop)
static_assert(sizeof(WormRecord) == 572);

// The three looks of a run.
enum WormLook : int { WormGraded = 0, WormErased = 1, WormTrail = 2 };

// Puts a dot that left the screen on the opposite edge, tested in this
// order: x < 0, y < 0, x > width, y > height. A dot on the width or height
// itself stays.
void wrapWormDot(double& x, double& y, int width, int height);

class WormsSaver final : public Animation {
public:
    ~WormsSaver() override;
    void start(Canvas& canvas, SaverContext& context) override;
    std::chrono::microseconds step(Canvas& canvas) override;
    void end() override;

    // For tests: the run's look and its worms (none when the block could
    // not be had).
    int look() const { return look_; }
    std::span<const WormRecord> worms() const { return {worms_, worms_ != nullptr ? count_ : 0}; }

private:
    void frame(Canvas& canvas);

    WormRecord* worms_ = nullptr;
    std::size_t count_ = 0;
    int look_ = WormGraded;
    int lineWidth_ = 1;
};

}  // namespace quillo
