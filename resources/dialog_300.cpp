// The main window: the clock in the title, five buttons below.
#include "resources/templates.h"

namespace quillo {

namespace {
// Each button starts one unit after the one before it ends, up to 167 + 26 = 193 in a window 194
// wide, so a wider button shifts those to its right.
constexpr ControlTemplate Controls[] = {
    {IdMainDates, ControlKind::PushButton, 1, 0, 40, 10, "~Termine", "~Dates", Default},
    {IdMainCalendar, ControlKind::PushButton, 42, 0, 40, 10, "~Kalender", "~Calendar"},
    {IdMainInfoSetup, ControlKind::PushButton, 83, 0, 51, 10, "~Info/Setup", nullptr, NotRelabelled},
    {IdMainHelp, ControlKind::PushButton, 135, 0, 31, 10, "~Hilfe", "~Help"},
    {IdMainEnd, ControlKind::PushButton, 167, 0, 26, 10, "~Ende", "~End"},
};
}  // namespace

// Height 10 is the buttons' own height, so they fill the window from y 0.
const DialogTemplate MainWindowTemplate{
    300, 170, 183, 194, 10, "Quillo! V1.5", "Quillo! V1.5", TitleBar | SystemMenu | MinimizeButton, Controls,
};

}  // namespace quillo
