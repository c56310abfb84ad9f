// The dialog templates of the program, by number.
#pragma once

#include "platform/dialog_template.h"

namespace quillo {

// A const object is local to its source file by default; these extern declarations let other files
// link to the templates.
extern const DialogTemplate MainWindowTemplate;       // 300
extern const DialogTemplate EventAlertTemplate;       // 700
extern const DialogTemplate OldEventTemplate;         // 800
extern const DialogTemplate ComingEventsTemplate;     // 1600

// Control ids.
inline constexpr int IdMainDates = 302;
// Ids do not follow the screen: Calendar, 304, is placed before Info/Setup, 303.
inline constexpr int IdMainInfoSetup = 303;
inline constexpr int IdMainCalendar = 304;
inline constexpr int IdMainHelp = 305;
// Shares the standard Ok id, so code handling DidOk in the main window handles End.
inline constexpr int IdMainEnd = DidOk;
inline constexpr int IdRandomSaver = 122;

inline constexpr int IdAlertDelete = 701;
inline constexpr int IdAlertText = 702;
inline constexpr int IdAlertDateLine = 703;
inline constexpr int IdAlertCurrentLine = 704;
inline constexpr int IdAlertMoveEdit = 705;

// Also the value of IdEditDayLabel; the two belong to different dialogs, so an id means something
// only together with its dialog.
inline constexpr int IdOldEventLine = 801;
inline constexpr int IdOldEventHeading = 802;
inline constexpr int IdOldEventDeleteAll = 803;

inline constexpr int IdComingList = 1601;

}  // namespace quillo
