// The about dialog: name and version, the colour note, help and setup.
#include "resources/templates_setup.h"

namespace quillo {

namespace {
constexpr ControlTemplate Controls[] = {
    {IdAboutVersion, ControlKind::StaticCentre, 39, 147, 107, 8, "Quillo! V1.5", nullptr},
    {IdAboutNoWarranty, ControlKind::StaticCentre, 2, 104, 182, 8, "Ohne jede Gewährleistung.",
     "Without any warranty."},
    {IdAboutOwnRisk, ControlKind::StaticCentre, 2, 94, 182, 8, "Benutzung auf eigene Gefahr.",
     "Use at your own risk."},
    {IdAboutColourNote, ControlKind::StaticCentre, 2, 48, 182, 8, "Nur 256 oder weniger Farben :-(",
     "Only 256 or less colors :-("},
    {IdAboutHelpContents, ControlKind::PushButton, 6, 17, 85, 14, "~Hilfe (Inhalt)", "~Help"},
    {IdAboutGettingStarted, ControlKind::PushButton, 92, 17, 85, 14, "~Starthilfe", "~Getting started"},
    {IdAboutSetup, ControlKind::PushButton, 6, 2, 132, 14, "~Konfiguration", "~Setup"},
    {DidOk, ControlKind::PushButton, 141, 2, 36, 14, "~Ok", nullptr},
};
}  // namespace

// A dialog border and no title bar.
const DialogTemplate AboutDialogTemplate{200, 0, 0, 185, 157, nullptr, nullptr, 0, Controls};

}  // namespace quillo
