// The password entry: a prompt, a hidden field and OK.
#include "resources/templates_setup.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdPasswordPrompt, ControlKind::StaticLeft, 3, 32, 173, 8, "Bitte das Passwort eingeben:",
     "Please enter the password:"},
    {IdPasswordEntry, ControlKind::EntryField, 5, 21, 170, 8, nullptr, nullptr, Password},
    {DidOk, ControlKind::PushButton, 71, 2, 39, 14, "~Ok", nullptr, Default},
};
}  // namespace

const DialogTemplate PasswordDialogTemplate{
    1500, 0, 0, 180, 42, "Quillo! - Passwort", nullptr, TitleBar, Controls,
};

}  // namespace quillo
