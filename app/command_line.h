// The options that exchange the event file with other calendars in the
// iCalendar format and end the program without opening a window:
//   quillo --export-ics FILE   every live event into FILE ("-": standard output)
//   quillo --import-ics FILE   the events of FILE ("-": standard input) appended
#pragma once

#include <optional>
#include <string>

#include "core/message.h"

namespace quillo {

// When the arguments ask for an export or an import, carries it out and
// gives the exit status; otherwise gives nothing and the program starts as
// usual. Messages go to standard error. Needs no display.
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

inline constexpr Text IcsUsage{"Aufruf: quillo --export-ics DATEI | --import-ics DATEI  (DATEI - für die Standardkanäle)",
                               "usage: quillo --export-ics FILE | --import-ics FILE  (FILE - for the standard streams)"};
inline constexpr Text IcsCannotRead{"Kann %s nicht lesen!", "Can't read %s !"};
inline constexpr Text IcsCannotWrite{"Kann nicht in %s schreiben!", "Can't write %s !"};
inline constexpr Text IcsNoFolder{"Kann nicht in den Ordner %s wechseln!", "Can't enter the folder %s !"};
inline constexpr Text IcsDamaged{"beschädigt, nichts übernommen", "damaged, nothing imported"};
inline constexpr Text IcsSkipped{"nicht übernommen", "not imported"};
inline constexpr Text IcsSummary{"%d Termine übernommen, %d nicht übernommen", "%d events imported, %d not imported"};

}  // namespace quillo
