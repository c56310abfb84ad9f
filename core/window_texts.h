// Texts the windows show that follow from data alone: the main window's
// title and the lines and titles of the alert.
#pragma once

#include <string>

#include "core/clock.h"
#include "core/due_check.h"

namespace quillo {

// "Dienstag, 12.05.1998 - 14:30:05" with seconds when the clock ticks every
// second, "Tuesday, 12.05.1998 - 14:30" otherwise.
std::string mainWindowTitle(const ClockReading& now, int language, int periodSeconds);

// The alert's title for the kind of alert.
std::string alertTitle(AlertKind kind, int language);

// "Termin: 12.05.1998 - 14:30", or the forms of yearly ("Termin: 12.05."),
// monthly ("Termin: 12. jeden Monats") and weekly events ("Termin: montags",
// today's weekday); in English "Date:" and three blanks stand in front.
std::string alertDateLine(const AlertInfo& info, const ClockReading& now, int language);

// "Aktuell: 12.05.1998 - 14:30" / "Actual: 12.05.1998 - 14:30".
std::string alertCurrentLine(const ClockReading& now, int language);

}  // namespace quillo
