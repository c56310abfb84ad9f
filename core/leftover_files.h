// What an interrupted run leaves in the working directory: "Quillo!.tmp" of
// a rewrite, the replacement files of a save that never got renamed, and
// the journal of a write in place that never ended.
#pragma once

#include <string>

namespace quillo {

// True for a replacement file's name: ReplacementFilePrefix and 8 hex digits.
bool isReplacementFileName(const std::string& name);

// Removes "Quillo!.tmp" from the working directory and every replacement
// file from it and its "PATH" subdirectory (where the event and settings
// files may live). Only for a copy that holds the guard of this folder: no
// other copy can be writing any of them. Symlinks and anything but regular
// files under those names are left alone.
void removeLeftoverTempFiles();

// What a start does once it holds the folder's guard: rolls back every
// write in place whose journal lies in the working directory or "PATH" and
// whose writer is gone (rollBackInterruptedWrites), then removes the
// leftovers above.
void recoverFromInterruptedWrites();

}  // namespace quillo
