// The templates of the calendar (1000) and the day overview (1100), with
// their control ids.
#pragma once

#include "platform/dialog_template.h"

namespace quillo {

extern const DialogTemplate CalendarTemplate;     // 1000
extern const DialogTemplate DayOverviewTemplate;  // 1100

// Calendar. The row labels are named by their rows, Monday first.
inline constexpr int IdCalendarMonday = 204;
inline constexpr int IdCalendarTuesday = 205;
inline constexpr int IdCalendarWednesday = 1004;
inline constexpr int IdCalendarThursday = 1005;
inline constexpr int IdCalendarFriday = 1006;
inline constexpr int IdCalendarSaturday = 1007;
inline constexpr int IdCalendarSunday = 1001;
inline constexpr int IdCalendarNew = 1002;
inline constexpr int IdCalendarMonth = 1008;
inline constexpr int IdCalendarGrid = 1009;
inline constexpr int IdCalendarNextMonth = 1010;
inline constexpr int IdCalendarPreviousMonth = 1011;
inline constexpr int IdCalendarNextYear = 1012;
inline constexpr int IdCalendarPreviousYear = 1013;
inline constexpr int IdCalendarPrint = 1014;

// Day overview.
inline constexpr int IdDayHeading = 1101;
inline constexpr int IdDayLines = 1102;
inline constexpr int IdDayNew = 1103;
inline constexpr int IdDayEdit = 1104;
inline constexpr int IdDayDelete = 1105;

}  // namespace quillo
