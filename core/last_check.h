// The last minute the due check looked at, kept in a small file of its own
// under ${XDG_STATE_HOME:-~/.local/state}/quillo/, so a start can check the
// minutes the program was not running. "Quillo!.cfg" has no field for it.
#pragma once

#include <optional>
#include <string>

#include "core/due_check.h"

namespace quillo {

// The file's name in its folder.
inline constexpr const char* LastCheckFileName = "last-check";

// ${XDG_STATE_HOME}/quillo/last-check, or ~/.local/state/quillo/last-check
// when XDG_STATE_HOME is unset or not an absolute path; empty when neither
// gives a folder.
std::string lastCheckFilePath();

// The minute the file holds, as "YYYY-MM-DD HH:MM" and a line end. Nothing
// when the file is missing, unreadable or holds anything else.
std::optional<WallMinute> readLastCheck(const std::string& path);

// Writes the minute to a fresh file beside `path` and renames it over
// `path`, creating the folder when it is missing. False when that fails.
bool writeLastCheck(const std::string& path, WallMinute minute);

}  // namespace quillo
