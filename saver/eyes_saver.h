// How the Eyes saver's pairs of eyes move and where their pupils look.
#pragma once

#include <array>
#include <chrono>

namespace quillo {

// Room for the most pairs the setup offers; fewer and more are clamped into
// EyesFewest..EyesMost.
inline constexpr int EyesFewest = 2;
inline constexpr int EyesMost = 10;

struct EyePair {
    int x = 0;   // the point midway between the two eyes
    int y = 0;
    int dx = 0;  // pels per move: -4..3, never 0
    int dy = 0;
};

struct EyesState {
    int count = EyesFewest;
    std::array<EyePair, EyesMost> pairs{};
};

// The count a run uses: `eyesCount` clamped into EyesFewest..EyesMost.
int eyesCountOf(int eyesCount);

// Places `count` (clamped) pairs on a screen of `width` by `height`: for each
// pair in turn x, y, dx and dy from the generator.
EyesState placeEyes(int count, int width, int height);

// One move of a pair; one that overshoots an edge is put on its limit (20
// pels from the left and right edges, 30 from the bottom and top) and turns.
void moveEyePair(EyePair& pair, int width, int height);

// The centres of the two pupils of `pair`, which looks at `next`.
struct PupilCentres {
    int leftX = 0, leftY = 0;
    int rightX = 0, rightY = 0;
};
PupilCentres pupilCentres(const EyePair& pair, const EyePair& next);

// The pause after each round in which every pair moved once.
std::chrono::microseconds eyesRoundPause(int count);

}  // namespace quillo
