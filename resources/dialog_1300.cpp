// The print dialog: how many days from today, and whether in detail.
#include "resources/templates_print.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdPrintToday, ControlKind::RadioButton, 11, 55, 66, 10, "~Heute", "~Today", Group},
    {IdPrintWeek, ControlKind::RadioButton, 11, 45, 63, 10, "Eine ~Woche", "One ~week"},
    {IdPrintMonth, ControlKind::RadioButton, 11, 35, 65, 10, "Einen ~Monat", "One ~month"},
    {IdPrintDetailed, ControlKind::CheckBox, 11, 21, 61, 10, "~Ausführlich", "~Detailed"},
    {IdPrintStart, ControlKind::PushButton, 48, 3, 40, 14, "~Start", nullptr},
    {IdPrintCancel, ControlKind::PushButton, 2, 3, 40, 14, "A~bbruch", "~Cancel"},
};
}  // namespace

// Placed in the middle of the screen when it opens.
const DialogTemplate PrintTemplate{
    1300, 0, 0, 91, 68, "Quillo! - Drucken", "Quillo! - Print", TitleBar, Controls,
};

}  // namespace quillo
