// The calendar: one month as a grid of weekdays (rows) by weeks (columns).
#include "resources/templates_calendar.h"

namespace quillo {

namespace {
// Places the calendar's controls, with y counted upwards from the lower edge. The weekday labels
// run from 96 down to 36, ten units apart, beside the grid, which reaches from 33 to 106. A null
// second text means that no English label is given here. The grid gets only its place: a value set
// starts with a single cell, so its rows and columns must be set by code.
constexpr ControlTemplate Controls[] = {
    {IdCalendarMonth, ControlKind::StaticCentre, 2, 108, 132, 8, "Monat", nullptr},
    {IdCalendarMonday, ControlKind::StaticLeft, 4, 96, 12, 8, "Mo", nullptr},
    {IdCalendarTuesday, ControlKind::StaticLeft, 4, 86, 10, 8, "Di", "Tu"},
    {IdCalendarWednesday, ControlKind::StaticLeft, 4, 76, 11, 8, "Mi", "We"},
    {IdCalendarThursday, ControlKind::StaticLeft, 4, 66, 12, 8, "Do", "Th"},
    {IdCalendarFriday, ControlKind::StaticLeft, 4, 56, 10, 8, "Fr", nullptr},
    {IdCalendarSaturday, ControlKind::StaticLeft, 4, 46, 11, 8, "Sa", nullptr},
    {IdCalendarSunday, ControlKind::StaticLeft, 4, 36, 11, 8, "So", "Su"},
    {IdCalendarGrid, ControlKind::ValueSet, 22, 33, 112, 73, nullptr, nullptr},
    {IdCalendarPreviousMonth, ControlKind::PushButton, 21, 19, 18, 10, "~-", nullptr},
    {IdCalendarNextMonth, ControlKind::PushButton, 40, 19, 18, 10, "~+", nullptr},
    {IdCalendarPreviousYear, ControlKind::PushButton, 78, 19, 18, 10, "--", nullptr},
    {IdCalendarNextYear, ControlKind::PushButton, 97, 19, 18, 10, "++", nullptr},
    {IdCalendarNew, ControlKind::PushButton, 2, 2, 67, 14, "~Neuer Termin", nullptr},
    {IdCalendarPrint, ControlKind::PushButton, 71, 2, 40, 14, "~Drucken", "~Print"},
    {DidOk, ControlKind::PushButton, 113, 2, 23, 14, "~Ok", nullptr},
};
}  // namespace

// The height of 119 leaves room for the month's name, which ends at 116.
const DialogTemplate CalendarTemplate{
    1000, 150, 100, 139, 119, "Quillo! - Kalender", "Quillo! - Calendar", TitleBar, Controls,
};

}  // namespace quillo
