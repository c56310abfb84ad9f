// The search pattern for the event list.
#include "resources/templates_events.h"

namespace quillo {

namespace {
// Label and entry field share y 21 to sit on one line; the label ends at 2 + 81 = 83, before the
// field at 90.
constexpr ControlTemplate Controls[] = {
    {IdSearchPattern, ControlKind::EntryField, 90, 21, 176, 8, nullptr, nullptr},
    {IdSearchLabel, ControlKind::StaticLeft, 2, 21, 81, 8, "Zu suchender Text:", "Search pattern"},
    {DidCancel, ControlKind::PushButton, 3, 2, 40, 14, "~Abbruch", "~Cancel"},
    {DidOk, ControlKind::PushButton, 227, 2, 40, 14, "~Ok", nullptr, Default},
};
}  // namespace

// The header's extern declaration gives this const object external linkage; without it the name
// would stay local to its source file.
const DialogTemplate SearchTemplate{
    900, 0, 0, 272, 34, "Quillo! - Termin suchen", "Quillo! - Search an event", TitleBar, Controls,
};

}  // namespace quillo
