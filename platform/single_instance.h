// One running copy per desktop and per data folder, each guarded by what
// the system lets go of however the process ends:
//   - the desktop: an advisory lock on a file named after the user and the
//     display in the runtime directory, and beside it a guard that needs no
//     file, which only clients of this display can hold, not other users of
//     the machine (the X selection of display_selection.h). That one stands
//     in where the file cannot be used (a symlink or another user's file in
//     its place, no usable directory), and it meets a copy whose environment
//     names another lock file (one started without a runtime directory);
//   - the data folder (the working directory): a lock on ".Quillo!.lock" in
//     it, so that a copy started from another display, or by another user
//     sharing the folder, is refused as well; where the folder takes no such
//     file, a lock file named after the folder in the runtime directory.
// A guard that cannot be had at all leaves the program running without it,
// with a warning on standard error.
#pragma once

#include <functional>
#include <string>

namespace quillo {

enum class GuardLock {
    Held,      // ours until the process ends
    Taken,     // another copy holds it
    Unusable,  // cannot be had here
};

inline constexpr const char* FolderLockName = ".Quillo!.lock";

// The lock file for this user and the display in $DISPLAY:
// "$XDG_RUNTIME_DIR/quillo-<uid>-<display>.lock" ($TMPDIR or /tmp when the
// runtime directory is not set or not an absolute path). The display name is
// reduced to letters, digits, '.', '-' and '_' (anything else becomes '_', the
// screen number is dropped), so it can only ever name a file in that directory.
std::string singleInstanceLockPath();

// True when no other copy runs on this desktop nor in the working directory;
// the guards are then ours until releaseSingleInstance or the end of the
// process. False when another copy holds either. `displayGuard` is the
// desktop's second guard.
bool acquireSingleInstance(const std::function<GuardLock()>& displayGuard = {});

// True while this process holds the data folder's guard: no other copy can
// be working in the folder.
bool folderGuardHeld();

// The data folder's guard alone, for work in the folder that needs no
// display (the calendar import): Held until releaseSingleInstance or the end
// of the process, Taken while another copy works in the folder, Unusable
// where the folder and the runtime directory take no lock (no warning).
GuardLock acquireFolderGuard();

// Lets go of the locks. The files stay, so a copy starting meanwhile can
// never end up locking a different file than the one we held.
void releaseSingleInstance();

}  // namespace quillo
