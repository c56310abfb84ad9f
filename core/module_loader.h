// The program's own modules: the parts that bring large libraries with them
// (printing through CUPS, the calendar exchange through libical) are shared
// modules of their own, opened on first use, so that a start does not load
// those libraries. A module is looked for next to the running program (the
// build tree) and then in the program's private library folder of the
// install prefix (lib/quillo beside bin, as the build was configured).
//
// A module hands out one table of functions, through one C entry point
// (`extern "C" const void* NAME(std::uint32_t abi)`) that gives its table
// only to a caller built for the same interface number, or nullptr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

// The folder of the running program, or "" where /proc does not tell.
std::string programFolder();

// Where the module `file` is looked for, in this order.
std::vector<std::string> moduleCandidates(const std::string& file);

// The same for a program in `programFolder`, whose private library folder
// is `libraryFolder` (relative to the program's folder, or absolute).
std::vector<std::string> moduleCandidates(const std::string& file, const std::string& programFolder,
                                          const std::string& libraryFolder);

// The table that `entry` of the first of `candidates` that exists gives for
// interface `abi`. The module stays open for the rest of the process. On
// failure nullptr, and `why` says what failed: no such module in any of the
// places, one that cannot be opened (a library it needs is missing), one
// without the entry, or one built for another interface.
const void* loadModuleTable(const std::vector<std::string>& candidates, const char* entry, std::uint32_t abi,
                            std::string& why);

}  // namespace quillo
