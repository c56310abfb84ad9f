// The question about one outdated event at start-up.
#include "resources/templates.h"

namespace quillo {

namespace {
// Rows are not in screen order: the heading at y 27 stands above the event's line at 19. Keeping
// the event answers with DidCancel, deleting it with DidOk; the button for all old ones needs an
// id of its own.
constexpr ControlTemplate Controls[] = {
    {IdOldEventLine, ControlKind::StaticCentreBoth, 3, 19, 435, 7, "", nullptr},
    {IdOldEventHeading, ControlKind::StaticCentre, 3, 27, 435, 8, "Der folgende Termin ist veraltet:",
     "The following event is antiquated:"},
    {DidCancel, ControlKind::PushButton, 233, 2, 52, 14, "~Behalten", "~Cancel"},
    {IdOldEventDeleteAll, ControlKind::PushButton, 289, 2, 93, 14, "~Alle alten löschen", "Delete ~all antiquated"},
    {DidOk, ControlKind::PushButton, 385, 2, 52, 14, "~Löschen", "~Delete"},
};
}  // namespace

const DialogTemplate OldEventTemplate{
    800, 0, 0, 441, 37, "Quillo! - Alten Termin löschen?", "Quillo! - Old events", TitleBar | SystemModal, Controls,
};

}  // namespace quillo
