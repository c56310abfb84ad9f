// What an interrupted run leaves in the working directory: "Quillo!.tmp" of
// a rewrite, and the replacement files of a save that never got renamed.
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

}  // namespace quillo
