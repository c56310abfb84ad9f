// The saver's shared state: which animation runs (or that the unlock prompt
// is up), read by the activity monitor's thread and the animation thread,
// written by the main thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace quillo {

inline constexpr std::uint16_t SaverNone = 0;           // no saver running
inline constexpr std::uint16_t SaverUnlockPrompt = 99;  // the unlock prompt is open
inline constexpr int SaverCount = 14;                   // animations 1..14

// 0, the running animation's number 1..14, or 99 while the unlock prompt is
// open (the number is parked meanwhile).
extern std::atomic<std::uint16_t> SaverState;

// 1 while the activity monitor is to run.
extern std::atomic<int> ActivityMonitorRunning;

}  // namespace quillo
