// The day overview: the events of one date, and what can be done with them.
#include "resources/templates_calendar.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdDayHeading, ControlKind::StaticCentre, 1, 111, 198, 8, nullptr, nullptr},
    {IdDayLines, ControlKind::ListBox, 5, 20, 192, 90, nullptr, nullptr},
    {IdDayNew, ControlKind::PushButton, 4, 2, 40, 14, "~Neu", "~New"},
    {IdDayEdit, ControlKind::PushButton, 56, 2, 40, 14, "~Ändern", "~Edit"},
    {IdDayDelete, ControlKind::PushButton, 108, 2, 40, 14, "~Löschen", "~Delete"},
    {DidOk, ControlKind::PushButton, 160, 2, 40, 14, "~Ok", nullptr},
};
}  // namespace

const DialogTemplate DayOverviewTemplate{
    1100, 120, 100, 204, 122, "Quillo! - Tagesübersicht", "Quillo! - Overview of a day", TitleBar, Controls,
};

}  // namespace quillo
