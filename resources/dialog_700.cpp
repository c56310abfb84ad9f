// The alert of a due event or of its advance notice.
#include "core/window_texts.h"
#include "resources/templates.h"

namespace quillo {

namespace {
// The text lines stack from the bottom without overlap: 16 + 7 = 23, 24 + 8 = 32, 32 + 8 = 40,
// within the height of 42.
constexpr ControlTemplate Controls[] = {
    {IdAlertDateLine, ControlKind::StaticCentre, 1, 32, 412, 8, "", nullptr},
    {IdAlertCurrentLine, ControlKind::StaticCentre, 1, 24, 412, 8, "", nullptr},
    {IdAlertText, ControlKind::StaticCentreBoth, 1, 16, 412, 7, "", nullptr},
    {IdAlertDelete, ControlKind::PushButton, 3, 1, 139, 14, AlertDeleteLabel.de, AlertDeleteLabel.en},
    {IdAlertMoveEdit, ControlKind::PushButton, 158, 1, 119, 14, AlertMoveEditLabel.de,
     AlertMoveEditLabel.en},
    {DidOk, ControlKind::PushButton, 293, 1, 119, 14, AlertOkLabel.de, AlertOkLabel.en},
};
}  // namespace

// The template refers to Controls instead of holding the rows, so the array must live as long as
// the program's dialogs do.
const DialogTemplate EventAlertTemplate{
    700, 0, 0, 415, 42, "Quillo! - Event", "Quillo! - Event", TitleBar | SystemModal, Controls,
};

}  // namespace quillo
