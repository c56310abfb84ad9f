// The alert of a due event or of its advance notice.
#include "resources/templates.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdAlertDateLine, ControlKind::StaticCentre, 1, 32, 412, 8, "", nullptr},
    {IdAlertCurrentLine, ControlKind::StaticCentre, 1, 24, 412, 8, "", nullptr},
    {IdAlertText, ControlKind::StaticCentreBoth, 1, 16, 412, 7, "", nullptr},
    {IdAlertDelete, ControlKind::PushButton, 3, 1, 139, 14, "Termin aus Datenbank ~löschen", "Delete event"},
    {IdAlertMoveEdit, ControlKind::PushButton, 158, 1, 119, 14, "Termin ~verlegen/editieren", "~Move/edit event"},
    {DidOk, ControlKind::PushButton, 293, 1, 119, 14, "~Ok", "~Ok"},
};
}  // namespace

const DialogTemplate EventAlertTemplate{
    700, 0, 0, 415, 42, "Quillo! - Event", "Quillo! - Event", TitleBar | SystemModal, Controls,
};

}  // namespace quillo
