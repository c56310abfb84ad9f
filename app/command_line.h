// The program's options, all handled before any window exists:
//   quillo --data-dir [DIR]    work in DIR (without DIR in the data folder of
//                              data_folder.h) instead of the working directory
//   quillo --export-ics FILE   every live event into FILE ("-": standard output)
//   quillo --import-ics FILE   the events of FILE ("-": standard input) appended
//   quillo --help, --version   print and end
// --data-dir goes with the calendar exchange too. Other arguments are left to
// Qt (-display and the like).
#pragma once

#include <optional>
#include <string>

#include "core/message.h"

namespace quillo {

struct CommandLine {
    enum class Action { Start, Help, Version, ExportIcs, ImportIcs, Wrong };
    Action action = Action::Start;
    std::string file;          // of --export-ics and --import-ics
    bool dataFolder = false;   // --data-dir was given
    std::string folder;        // its DIR; empty for the default folder
};

// What the arguments ask for, without doing any of it.
CommandLine parseCommandLine(int argc, char** argv);

// Enters the data folder of --data-dir (made when missing), then carries out
// an export, an import, --help or --version and gives the exit status, or
// gives nothing and the program starts as usual, in that folder. Messages go
// to standard error. Needs no display.
std::optional<int> runCommandLine(int argc, char** argv);

// Both work on the event file of the working directory, or of `dataFolder`
// when one is given (it becomes the working directory; FILE is taken
// relative to where the program was started).

// Writes a VCALENDAR of every live record to `file`. 0 done, 2 failed.
int exportIcsFile(const std::string& file, const std::string& dataFolder = {});

// Reads the whole of `file`, reports on standard error each event that it
// leaves out or changes to fit, and then adds all the events it took to the
// event file in one replacement of the whole file, or none at all. 0: every
// event was imported; 1: some were left out; 2: nothing was (the file could
// not be read, is damaged, or the event file cannot take them).
int importIcsFile(const std::string& file, const std::string& dataFolder = {});

inline constexpr Text IcsUsage{
    "Aufruf: quillo [--data-dir [ORDNER]] [--export-ics DATEI | --import-ics DATEI]  (DATEI - für die Standardkanäle)",
    "usage: quillo [--data-dir [FOLDER]] [--export-ics FILE | --import-ics FILE]  (FILE - for the standard streams)"};
// Shown before the settings are known: both languages, German first.
inline constexpr const char* NoDataFolder =
    "Kann den Ordner %s nicht anlegen oder nicht hineinwechseln! / Can't create or enter the folder %s !";
inline constexpr const char* VersionText = "Quillo! V1.5";
inline constexpr Text IcsCannotRead{"Kann %s nicht lesen!", "Can't read %s !"};
inline constexpr Text IcsCannotWrite{"Kann nicht in %s schreiben!", "Can't write %s !"};
inline constexpr Text IcsNoFolder{"Kann nicht in den Ordner %s wechseln!", "Can't enter the folder %s !"};
inline constexpr Text IcsDamaged{"beschädigt, nichts übernommen", "damaged, nothing imported"};
inline constexpr Text IcsSkipped{"nicht übernommen", "not imported"};
inline constexpr Text IcsSummary{"%d Termine übernommen, %d nicht übernommen", "%d events imported, %d not imported"};

}  // namespace quillo
