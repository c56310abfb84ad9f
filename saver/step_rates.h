// The pause each animation returns from its step, in one table. Black,
// Flying and Torch wait as their loops are drawn. Lines, Blink and Acid have
// no pause of their own: drawn back to back they would redraw faster than
// any screen shows and keep a processor busy for nothing, so they step at a
// fixed rate chosen for the look.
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
