// The event list: one line per record, and the buttons that manage them.
#include "resources/templates_events.h"

namespace quillo {

namespace {
// y counts from the bottom edge: the buttons at 2 lie lowest, the sort row at 17 above them, the
// list on top. The tilde marks a shortcut letter, kept distinct within each language: Date has D,
// so the English Delete takes l.
constexpr ControlTemplate Controls[] = {
    {IdListLines, ControlKind::ListBox, 4, 33, 211, 106, nullptr, nullptr},
    {IdListSortLabel, ControlKind::StaticLeft, 3, 20, 64, 8, "Sortieren nach:", "Sort by"},
    {IdListSortByDate, ControlKind::PushButton, 71, 17, 40, 14, "~Datum", "~Date"},
    {IdListSortByText, ControlKind::PushButton, 114, 17, 40, 14, "~Text", nullptr},
    {IdListCalendar, ControlKind::PushButton, 178, 17, 40, 14, "~Kalender", "~Calendar"},
    {IdListNew, ControlKind::PushButton, 2, 2, 40, 14, "~Neu", "~New"},
    {IdListEdit, ControlKind::PushButton, 46, 2, 40, 14, "~Ändern", "~Edit"},
    {IdListDelete, ControlKind::PushButton, 90, 2, 40, 14, "~Löschen", "De~lete"},
    {IdListSearch, ControlKind::PushButton, 134, 2, 40, 14, "~Suchen", "~Search"},
    {DidOk, ControlKind::PushButton, 178, 2, 39, 14, "~Ok", nullptr, Default},
};
}  // namespace

// Height 139 is the list's 33 + 106, so a taller list needs a taller template.
const DialogTemplate EventListTemplate{
    500, 255, 130, 220, 139, "Quillo! - Terminübersicht", "Quillo! - Event overview", TitleBar, Controls,
};

}  // namespace quillo
