// The Eyes saver's state and its step decisions: how its pairs of eyes move,
// where their pupils look, and how long it rests.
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

// What a run keeps.
struct EyesState {
    int count = EyesFewest;
    std::array<EyePair, EyesMost> pairs{};
    int next = 0;  // the pair the next step moves
    int width = 0;  // the screen's
    int height = 0;
};

// The count a run uses: `eyesCount` clamped into EyesFewest..EyesMost.
int eyesCountOf(int eyesCount);

// The speed of a pair along x or y for a value from the generator: -4..3,
// with -4 instead of 0.
constexpr int eyeSpeed(int drawn) { return drawn % 8 - 4 != 0 ? drawn % 8 - 4 : -4; }

// Places `count` (clamped) pairs on a screen of `width` by `height`: for each
// pair in turn x, y, dx and dy from the generator. The first step moves the
// first pair.
EyesState placeEyes(int count, int width, int height);

// One move of a pair; one that overshoots an edge is put on its limit (20
// pels from the left and right edges, 30 from the bottom and top) and turns.
void moveEyePair(EyePair& pair, int width, int height);

// Where `pair` looks at `next`, for pairs at different heights: the
// difference of their x over the difference of their y, a whole number cut
// toward zero.
int pupilQuotient(const EyePair& pair, const EyePair& next);

// The direction of the pupils in radians, 0 straight up and growing
// clockwise: 0 for pairs at the same height, otherwise the arc tangent of the
// quotient, turned by half a round (3.14159) when `next` is lower.
double pupilAngle(const EyePair& pair, const EyePair& next);

// The centres of the two pupils of `pair`, which looks at `next`: 7 pels
// along the angle's sine and 10 along its cosine from the centres of the
// eyes, each cut toward zero.
struct PupilCentres {
    int leftX = 0, leftY = 0;
    int rightX = 0, rightY = 0;

    bool operator==(const PupilCentres&) const = default;
};
PupilCentres pupilCentres(const EyePair& pair, const EyePair& next);

// The pause after each round in which every pair moved once.
std::chrono::microseconds eyesRoundPause(int count);

// What a step draws: the eyes of the pair it moves are erased where they
// stood and drawn where they stand now, with their pupils looking at the
// following pair (the last pair at the first) where that one stood last.
struct EyesStep {
    int erasedX = 0, erasedY = 0;
    int x = 0, y = 0;
    PupilCentres pupils;
    std::chrono::microseconds pause{0};  // after the round's last pair only

    bool operator==(const EyesStep&) const = default;
};

// One step: the pair `state.next` moves, and the next step takes the
// following one.
EyesStep stepEyes(EyesState& state);

}  // namespace quillo
