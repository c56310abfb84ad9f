// The pause each animation returns from its step, in one table. Black and
// Flying wait as their loops are drawn. Lines, Blink, Rain and Blurred have
// no pause of their own, nor has Puzzle without "Langsam": drawn back to
// back they would redraw faster than any screen shows and keep a processor
// busy for nothing, so they step at a fixed rate chosen for the look.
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

// Puzzle: without "Langsam" a move is all copied at once, well within a
// millisecond (cells of 60: 0.1 ms, of 120: 0.9 ms), so moves drawn back to
// back would flicker through hundreds a second and keep a processor busy.
// One move every 200 ms: a cell hops into the gap five times a second, and
// the eye follows the gap's walk over the desktop; each move costs its
// copies and one presentation of the two cells. With "Langsam" the slide's
// own millisecond after every pel paces the moves and shows them sliding;
// they follow each other without a pause.
inline constexpr std::chrono::microseconds PuzzleStep = std::chrono::milliseconds{200};
inline constexpr std::chrono::microseconds PuzzleSlowStep{0};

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

}  // namespace quillo
