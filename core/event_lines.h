// The event list's lines: one per record of the event file, in file order,
// marked records included, so a line's position is its record's index.
#pragma once

#include <string>
#include <vector>

#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// "12.05.1998 14:30 text" for a one-time event; "12.--.---- 14:30 text"
// monthly, "12.05.---- 14:30 text" yearly, "--.--.---- 14:30 text" weekly (the
// last of these that applies wins); "--:--" for the time of a whole-day event;
// a marked record announces its deletion instead. The text in UTF-8.
std::string eventListLine(const EventRecord& record, int language);

// The date and time that open every list line of a record, "12.05.1998 14:30 "
// with its blank, in the forms above: dashes for the date parts a recurring
// event does not use (weekly wins over yearly, yearly over monthly) and
// "--:--" for the time of a whole-day event. Fields too wide for their
// columns (a file from elsewhere) widen them.
std::string eventDateTime(const EventRecord& record);

// The lines of every record of the event file. No event file: no lines and
// no message. A file that cannot be read shows ListReadFailed and gives the
// lines read so far.
std::vector<std::string> readEventListLines(Owner owner, int language);

inline constexpr Text MarkedLine{"**.**.**** **:** Eintrag wird gelöscht!", "**.**.**** **:** Event will be deleted!"};

// German only (showGermanError); the coming-events list's as well.
inline constexpr Text ListReadFailed{"Kann nicht aus QUILLO.DAT lesen!", "Kann nicht aus QUILLO.DAT lesen!"};

}  // namespace quillo
