// Start at login: an XDG autostart entry, quillo.desktop in
// ${XDG_CONFIG_HOME:-~/.config}/autostart, that starts this program in the
// data folder it works in now. The entry is the switch: there means on.
#pragma once

#include <string>

#include "core/message.h"

namespace quillo {

inline constexpr Text StartAtLoginText{"Beim Anmelden starten", "Start at login"};
inline constexpr Text AutostartCannotWrite{"Kann %s nicht schreiben!", "Can't write %s !"};
inline constexpr Text AutostartCannotRemove{"Kann %s nicht löschen!", "Can't delete %s !"};

// ${XDG_CONFIG_HOME}/autostart/quillo.desktop (~/.config where XDG_CONFIG_HOME
// is unset or relative); empty without a home folder.
std::string autostartFilePath();

// True when the entry is there and not switched off with Hidden=true.
bool autostartEnabled();

// One argument of an Exec line as the desktop entry format wants it: quoted
// where it holds a reserved character, with the escapes of a string value.
// Empty for what no Exec line can hold (a line break, an empty argument).
std::string execArgument(const std::string& argument);

// The Exec line that starts `program` in `folder`: plain --data-dir when the
// folder is the default one. Empty when either cannot be written in it.
std::string autostartExecLine(const std::string& program, const std::string& folder,
                              const std::string& defaultFolder);

// The whole entry for an Exec line.
std::string autostartEntry(const std::string& execLine);

// Writes the entry for this process (its binary, its working directory) or
// removes it. False after a message when that failed.
bool setAutostart(bool on);

}  // namespace quillo
