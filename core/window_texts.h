// Texts the windows show that follow from data alone: the main window's
// title, what the alert shows when it opens and the box of a program that
// could not be started.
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
// the weekday it fell due, else today's); in English "Date:" and three blanks
// stand in front.
std::string alertDateLine(const AlertInfo& info, const ClockReading& now, int language);

// "Aktuell: 12.05.1998 - 14:30" / "Actual: 12.05.1998 - 14:30".
std::string alertCurrentLine(const ClockReading& now, int language);

// The alert's button labels, with their mnemonic marked by "~"; template 700
// takes them from here.
inline constexpr Text AlertDeleteLabel{"Termin aus Datenbank ~löschen", "Delete event"};
inline constexpr Text AlertMoveEditLabel{"Termin ~verlegen/editieren", "~Move/edit event"};
inline constexpr Text AlertOkLabel{"~Ok", "~Ok"};

// Everything the alert (template 700) shows when it opens. Labels mark their
// mnemonic with "~".
struct AlertOpening {
    std::string title;
    std::string dateLine;     // 703
    std::string currentLine;  // 704
    std::string text;         // 702: the event text, UTF-8
    bool deleteEnabled = true;  // 701: a notice cannot delete the event it announces
    std::string deleteLabel;    // 701
    std::string moveEditLabel;  // 705
    std::string okLabel;        // 1

    bool operator==(const AlertOpening&) const = default;
};

// The alert of `info` opened at `now` in `language`.
AlertOpening alertOpening(const AlertInfo& info, const ClockReading& now, int language);

struct MessageBoxTexts {
    std::string title;
    std::string text;

    bool operator==(const MessageBoxTexts&) const = default;
};

// The box for a program that could not be started: "Kann %s nicht starten!"
// or "Can't start %s!" with the program name (the event text, code page
// 850) as UTF-8, under "FEHLER / ERROR" in both languages.
MessageBoxTexts programStartFailureBox(const std::string& program, int language);

}  // namespace quillo
