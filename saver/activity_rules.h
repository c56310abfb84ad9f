// What the activity monitor decides at each look at the pointer and the
// keyboard, as a pure function: the monitor thread gathers the facts, this
// decides, the monitor acts.
//
// A look happens at the start, after input arrived (at most one per 50 ms
// while input goes on) and every 50 ms while the pointer rests on the
// activate corner. Pointer positions are in the program's coordinates: pels
// from the lower-left corner of the primary screen.
#pragma once

#include <cstdint>

#include "core/settings.h"

namespace quillo {

struct PointerPos {
    int x = -1;
    int y = -1;
    bool operator==(const PointerPos&) const = default;
};

// The last position before the first look: it differs from every real one,
// so the first look counts as movement.
inline constexpr PointerPos NoPointerPos{-1, -1};

// A top-level window of the display (an X window id); 0 is none.
using TopLevelWindow = std::uint32_t;
inline constexpr TopLevelWindow NoWindow = 0;

// The settings the monitor reads, copied from Settings.
struct ActivitySettings {
    std::uint32_t mouseFocus = 0;
    std::uint16_t saverIdleMinutes = 5;
    std::int32_t activateCornerX = 0;
    std::int32_t activateCornerY = 0;
    std::uint32_t activateCornerOn = 1;
};

ActivitySettings activitySettingsOf(const Settings& settings);

struct ActivityLook {
    PointerPos pointer;                // now
    PointerPos lastPointer;            // at the last look (NoPointerPos before the first)
    bool keyActivity = false;          // keys pressed or buttons clicked since the last look
    std::uint16_t saverState = 0;      // SaverState
    ActivitySettings settings;
    TopLevelWindow underPointer = NoWindow;   // the top-level window under the pointer
    TopLevelWindow lastActivated = NoWindow;  // the one focus follows mouse activated last
};

struct ActivityDecision {
    bool restartIdleTimer = false;  // activity while no saver runs
    bool endSaver = false;          // pointer movement while a saver runs
    bool startFromCorner = false;   // the pointer is on the activate corner, no saver runs
    bool stopIdleTimer = false;     // saverIdleMinutes is 0
    TopLevelWindow activate = NoWindow;       // to activate and give the keyboard focus
    TopLevelWindow lastActivated = NoWindow;  // to remember for the next look
    bool lookAgain = false;         // the pointer rests on the activate corner: look again in 50 ms

    bool operator==(const ActivityDecision&) const = default;
};

ActivityDecision decideActivity(const ActivityLook& look);

}  // namespace quillo
