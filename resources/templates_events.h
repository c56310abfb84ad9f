// The templates of the event list (500), the event editor (600) and the
// search (900), with their control ids.
#pragma once

#include "platform/dialog_template.h"

namespace quillo {

// The number beside each template is the first value in its definition and the key by which the
// help table finds the dialog's page.
extern const DialogTemplate EventListTemplate;  // 500
extern const DialogTemplate EventEditTemplate;  // 600
extern const DialogTemplate SearchTemplate;     // 900

// Event list.
inline constexpr int IdListLines = 501;
// These ids do not follow the button row, which runs New 502, Edit 505, Delete 503, Search 504.
// The list's Ok button uses DidOk.
inline constexpr int IdListNew = 502;
inline constexpr int IdListDelete = 503;
inline constexpr int IdListSearch = 504;
inline constexpr int IdListEdit = 505;
inline constexpr int IdListSortByDate = 506;
inline constexpr int IdListSortByText = 507;
inline constexpr int IdListSortLabel = 508;
inline constexpr int IdListCalendar = 509;

// Event editor.
inline constexpr int IdEditDayLabel = 801;
// The day label before it has 801, so the three labels cannot be reached by counting up from one
// base.
inline constexpr int IdEditMonthLabel = 602;
inline constexpr int IdEditYearLabel = 603;
inline constexpr int IdEditDay = 604;
inline constexpr int IdEditMonth = 605;
inline constexpr int IdEditYear = 606;
inline constexpr int IdEditHourLabel = 607;
inline constexpr int IdEditMinuteLabel = 608;
inline constexpr int IdEditHour = 609;
inline constexpr int IdEditMinute = 610;
inline constexpr int IdEditEveryYear = 611;
inline constexpr int IdEditText = 612;
inline constexpr int IdEditTextLabel = 613;
inline constexpr int IdEditSound = 614;
inline constexpr int IdEditLastShownLabel = 615;
// Monday stands apart from the other weekdays: Sunday is 623 and Tuesday to Saturday are 624 to
// 628. Counting on from Monday would hit IdEditLastShown at 617.
inline constexpr int IdEditMonday = 616;
inline constexpr int IdEditLastShown = 617;
inline constexpr int IdEditWeekdayGroup = 618;
inline constexpr int IdEditWarnHourBefore = 619;
inline constexpr int IdEditWarnDayBefore = 620;
inline constexpr int IdEditWeekdayName = 621;
inline constexpr int IdEditEveryMonth = 622;
inline constexpr int IdEditSunday = 623;
inline constexpr int IdEditTuesday = 624;
inline constexpr int IdEditWednesday = 625;
inline constexpr int IdEditThursday = 626;
inline constexpr int IdEditFriday = 627;
inline constexpr int IdEditSaturday = 628;
inline constexpr int IdEditStartProgram = 629;
// The first id after the day buttons, whose last is 641 + 31 = 672.
inline constexpr int IdEditWholeDay = 673;
// Month buttons; their ids do not follow the months.
inline constexpr int IdEditJan = 630;
inline constexpr int IdEditFeb = 631;
inline constexpr int IdEditMar = 632;
// April is missing from the run here and has 639, so a month needs a lookup: 629 + 4 gives 633,
// which is May.
inline constexpr int IdEditMay = 633;
inline constexpr int IdEditJun = 634;
inline constexpr int IdEditJul = 635;
inline constexpr int IdEditSep = 636;
inline constexpr int IdEditOct = 637;
inline constexpr int IdEditNov = 638;
inline constexpr int IdEditApr = 639;
inline constexpr int IdEditAug = 640;
// Equals the base of the day buttons below, which is no clash while days start at 1: day 1 is 642.
// A day of 0 would address December.
inline constexpr int IdEditDec = 641;
// Day buttons: IdEditDayButtons + d sets day d (1..31).
inline constexpr int IdEditDayButtons = 641;

// Search.
inline constexpr int IdSearchPattern = 901;
inline constexpr int IdSearchLabel = 902;

}  // namespace quillo
