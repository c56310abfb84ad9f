// The folder the program keeps its files in when started with --data-dir:
// ${XDG_DATA_HOME:-~/.local/share}/quillo, or the folder the option names.
#pragma once

#include <string>

namespace quillo {

// ${XDG_DATA_HOME}/quillo, with ~/.local/share where XDG_DATA_HOME is unset
// or not an absolute path. Empty when no home folder is known either.
std::string defaultDataFolder();

enum class DataFolder {
    Entered,  // it was there and is now the working directory
    Created,  // made now (with its missing parents), an empty event file in it
    Failed,   // could not be made or entered; errno says why
};

// Makes `folder` the working directory. A folder that does not exist yet is
// made for the program's own use (mode 0700, as are missing parents) and
// starts with an empty "Quillo!.dat", so the first start finds an event file.
// A folder that exists is entered and never changed.
DataFolder enterDataFolder(const std::string& folder);

}  // namespace quillo
