// One running copy per desktop: an advisory lock on a file named after the
// user and the display, held open for the life of the process, so the system
// lets go of it however the process ends.
#pragma once

#include <string>

namespace quillo {

// The lock file for this user and the display in $DISPLAY:
// "$XDG_RUNTIME_DIR/quillo-<uid>-<display>.lock" (/tmp when the runtime
// directory is not set or not an absolute path). The display name is reduced
// to letters, digits, '.', '-' and '_' (anything else becomes '_', the screen
// number is dropped), so it can only ever name a file in that directory.
std::string singleInstanceLockPath();

// True when no other copy runs on this desktop; the lock is then ours until
// releaseSingleInstance or the end of the process. False only when another
// process holds the lock. When the lock file cannot be used at all (a symlink
// or a file of another user in its place, no writable directory) the program
// runs unguarded: true, without a lock.
bool acquireSingleInstance();

// Lets go of the lock. The file stays, so a copy starting meanwhile can
// never end up locking a different file than the one we held.
void releaseSingleInstance();

}  // namespace quillo
