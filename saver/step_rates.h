// The pause each animation returns from its step, in one table. Black,
// Flying and Torch wait as their loops are drawn. Lines, Blink, Splines,
// Rain, Blurred and Acid have no pause of their own, nor has Puzzle without
// "Langsam": drawn back to back they would redraw faster than any screen
// shows and keep a processor busy for nothing, so they step at a fixed rate
// chosen for the look (Puzzle's moves at a fixed speed of the sliding cell).
// Eyes rests after each round of its pairs and Clock until the next second;
// both work their pauses out themselves.
#pragma once

#include <chrono>

namespace quillo {

// Black: the screen is filled black again every 20 ms (filling black over
// black changes no pel, so it costs the presentation nothing).
inline constexpr std::chrono::microseconds BlackStep = std::chrono::milliseconds{20};

// Flying: the main window moves one pel in each direction every 10 ms.
inline constexpr std::chrono::microseconds FlyingStep = std::chrono::milliseconds{10};

// Lines: one line every 5 ms, 200 a second. With end points moving 1 to 4
// pels a line they cross a 1920-pel screen in 2.5 to 10 s, so the lines
// visibly pile up into bands that sweep and bounce over the screen, and the
// 112 palette colours pass in about half a second, banding each sweep
// through the seven ramps. A few lines per displayed frame keep the motion
// smooth; each costs only the tiles it crosses to draw and present.
inline constexpr std::chrono::microseconds LinesStep = std::chrono::milliseconds{5};

// Blink: one fill every 40 ms, 25 a second: the screen flashes from colour
// to colour, running through the seven ramps of the palette in 4.5 s (each
// ramp a fade of 0.64 s), or through the sixteen standard colours in 0.64 s.
// Every fill changes the whole screen and costs a presentation of all of it;
// at 25 a second that stays light, and faster the colours would only blur.
inline constexpr std::chrono::microseconds BlinkStep = std::chrono::milliseconds{40};

// Splines: four curves every 80 ms, 50 a second. The ribbon of curves then
// grows by a few pels at each change, 12.5 times a second; its points cross
// a 1920-pel screen in 10 to 40 s, the circling control point goes round in
// about a minute and the colours pass through the palette in two seconds, so
// the rainbow bands of a ribbon stay wide. Every change is presented as the
// tiles a curve crosses, which for a curve over the whole screen is a good
// share of it: the cost goes with the number of changes shown, hardly with the
// curves drawn, and 12.5 changes a second keep the saver light where 25 cost
// twice as much.
inline constexpr std::chrono::microseconds SplinesStep = std::chrono::milliseconds{80};
inline constexpr int SplinesCurvesPerStep = 4;
// Worms: a worm crawls one pel a frame. One frame every 10 ms, 100 a
// second, lets it move its own length of 35 pels in a third of a second
// and cross the screen's width in about 20 s, a steady crawl that the eye
// follows; each displayed frame shows one or two of them. Every frame
// costs only the few tiles the worms are in (the graded look redraws its
// 35 dots, the others one or two), and the presentation of those tiles is
// most of what the saver costs; slower, the worms would only creep.
inline constexpr std::chrono::microseconds WormsStep = std::chrono::milliseconds{10};

// Swarm: a member flies 3 * speed pels a frame and a hunter turns by
// speed * 0.07 radians, so the frame rate is the swarm's speed. One frame
// every 40 ms, 25 a second: at the usual speed of 3 the swarm flies 225
// pels a second and a hunter turns round in about 1.2 s, a buzzing that
// still shows every dash before it is erased again (the window presents
// every 16 ms). Each frame redraws every member's dash and so presents the
// tiles all of them are in; at 50 frames a second that costs half as much
// again for a swarm too fast to follow.
inline constexpr std::chrono::microseconds SwarmStep = std::chrono::milliseconds{40};

// A run that could not start (no memory for its records) draws nothing: it
// only waits for the stop, which ends the wait at once.
inline constexpr std::chrono::microseconds StartFailedStep = std::chrono::seconds{1};
// Puzzle: without "Langsam" a move is all copied at once, well within a
// millisecond (cells of 60: 0.1 ms, of 120: 0.9 ms), so moves drawn back to
// back would flicker through hundreds a second and keep a processor busy.
// The moves are paced by the distance the cell covers, 300 pels a second:
// cells of 60 hop into the gap five times a second, cells of 8 nearly 38
// times and cells of 120 two and a half, so every size changes the picture
// alike for each pel of a cell's edge and the eye follows the gap's walk
// over the desktop whatever the size. Each move costs its copies and one
// presentation of the two cells. With "Langsam" the slide's own millisecond
// after every pel shows the cell sliding, and the same pause follows it, so
// "Langsam" is always the slower of the two (a slide of cells of 60 takes
// 61 ms, then 200 ms until the next; of cells of 8, 9 ms and then 27 ms).
inline constexpr int PuzzleSpeed = 300;  // pels a second

// Rain: 1000 drops every 200 ms, 5000 a second, about 12,500 pels: the
// streaks grow over a minute, a tenth of a 1920 x 1080 screen running down in
// 20 s. The drops land all over the screen, so what they cost is the
// presentation of the tiles they touch; five batches a second present far
// fewer tiles than the same drops spread over every frame, and a random pel
// more or less a frame is not what the eye sees.
inline constexpr std::chrono::microseconds RainStep = std::chrono::milliseconds{200};
inline constexpr int RainDropsPerStep = 1000;

// Blurred: 500 spots every 200 ms, 2500 a second of up to nine pels each:
// edges and text fray within seconds and the whole picture is smeared over
// in about a minute and a half. Batched for the same reason as Rain.
inline constexpr std::chrono::microseconds BlurredStep = std::chrono::milliseconds{200};
inline constexpr int BlurredSpotsPerStep = 500;
// Torch: the spot moves one pel in each direction every 20 ms, 50 pels a
// second: on a 1920 x 1080 screen from side to side in about 37 s and from
// top to bottom in about 20 s. Each step redraws only the spot's square.
inline constexpr std::chrono::microseconds TorchStep = std::chrono::milliseconds{20};

// Acid: one disc every 100 ms, 10 a second. Drawn back to back a disc takes
// well under a millisecond, so the desktop would be gone within seconds and
// a processor kept busy; at 10 a second the user watches the discs come one
// by one at random places and pile up, about two thirds of a 1920 x 1080
// screen eaten after half a minute and nearly all of it after a minute and a
// half. A disc is drawn whole in one step (the stop is looked at between
// discs), so its growth ring by ring is not seen.
inline constexpr std::chrono::microseconds AcidStep = std::chrono::milliseconds{100};

}  // namespace quillo
