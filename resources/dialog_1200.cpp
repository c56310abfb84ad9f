// The setup dialog: program options, language and seconds, the saver
// animations with their options, the two corners, idle time and password.
// Where a text or a value needs more room in this toolkit's fonts than the
// dialog's original layout gave it, the control is wider, into the free room
// beside it; the corner labels start inside their frame.
#include <algorithm>
#include <iterator>

#include "resources/templates_setup.h"

namespace quillo {

namespace {

// Every control but the saver column, which is made from the animations the
// program has; it stands right behind the "Screen Saver" group box.
constexpr ControlTemplate Controls[] = {
    {IdSetupMinimizeAtStart, ControlKind::CheckBox, 3, 190, 132, 10, "Beim Start auf ~Symbolgröße",
     "~Symbolsize on start"},
    {IdSetupAlwaysOnTop, ControlKind::CheckBox, 3, 180, 110, 10, "Immer im ~Vordergrund", "Always on ~top"},
    {IdSetupMouseFocus, ControlKind::CheckBox, 3, 170, 119, 10, "Maus bekommt Focus", "Mouse gets focus"},
    {IdSetupListAtStart, ControlKind::CheckBox, 3, 160, 98, 10, "Liste beim Start", nullptr},
    {IdSetupListAtExit, ControlKind::CheckBox, 3, 150, 103, 10, "Liste beim Verlassen", "List at shutdown"},

    {IdSetupLanguageBox, ControlKind::GroupBox, 158, 178, 106, 21, "Sprache / Language", nullptr},
    {IdSetupGerman, ControlKind::RadioButton, 164, 181, 51, 10, "~Deutsch", nullptr, Group},
    {IdSetupEnglish, ControlKind::RadioButton, 217, 181, 46, 10, "~English", nullptr},
    {IdSetupSecondsBox, ControlKind::GroupBox, 268, 178, 83, 21, "Sekundenanzeige", "Time update"},
    {IdSetupSecondsOff, ControlKind::RadioButton, 275, 181, 33, 10, "~Aus", "~off", Group},
    {IdSetupSecondsOn, ControlKind::RadioButton, 315, 181, 38, 10, "A~n", "o~n"},

    {IdSetupSaverBox, ControlKind::GroupBox, 3, 8, 65, 139, "Screen Saver", nullptr},

    {IdSetupOptionsBox, ControlKind::GroupBox, 67, 60, 284, 87, nullptr, nullptr},
    {IdSetupWorms, ControlKind::CheckBox, 74, 128, 48, 10, "Worms:", nullptr},
    {IdSetupWormCountLabel, ControlKind::StaticLeft, 123, 129, 35, 8, "Anzahl:", "Number:"},
    {IdSetupWormCount, ControlKind::SpinButton, 158, 128, 31, 12, nullptr, nullptr, ReadOnly},
    {IdSetupWormThick, ControlKind::CheckBox, 195, 128, 67, 10, "Dicke Linien", "Thick lines"},
    {IdSetupSwarm, ControlKind::CheckBox, 73, 115, 46, 10, "Swarm", nullptr},
    {IdSetupSwarmCountLabel, ControlKind::StaticLeft, 123, 116, 35, 8, "Anzahl:", "Number:"},
    {IdSetupSwarmCount, ControlKind::SpinButton, 158, 115, 31, 12, nullptr, nullptr, ReadOnly},
    {IdSetupSwarmThick, ControlKind::CheckBox, 195, 115, 67, 10, "Dicke Linien", "Thick lines"},
    {IdSetupSwarmColour, ControlKind::CheckBox, 274, 116, 71, 10, "Farbe ändern", "Change color"},
    {IdSetupSwarmSpeedLabel, ControlKind::StaticLeft, 84, 104, 28, 8, "Speed:", nullptr},
    {IdSetupSwarmSpeed, ControlKind::SpinButton, 115, 102, 30, 12, nullptr, nullptr, ReadOnly},
    {IdSetupSwarmHuntedLabel, ControlKind::StaticLeft, 158, 103, 36, 8, "Gejagte:", "Hunted:"},
    {IdSetupSwarmHunted, ControlKind::SpinButton, 198, 102, 30, 12, nullptr, nullptr, ReadOnly},
    {IdSetupPuzzle, ControlKind::CheckBox, 73, 89, 44, 10, "Puzzle", nullptr},
    {IdSetupPartSizeLabel, ControlKind::StaticLeft, 122, 90, 48, 8, "Teilegröße:", "Partsize:"},
    {IdSetupPartSize, ControlKind::DropDown, 174, 22, 54, 78, nullptr, nullptr},
    {IdSetupPuzzleSlow, ControlKind::CheckBox, 229, 89, 55, 10, "Langsam", nullptr},
    {IdSetupEyes, ControlKind::CheckBox, 73, 76, 40, 10, "Eyes", nullptr},
    {IdSetupEyesLabel, ControlKind::StaticLeft, 123, 77, 45, 8, "Augenzahl:", "# eyes:"},
    {IdSetupEyesCount, ControlKind::SpinButton, 174, 76, 30, 12, nullptr, nullptr, ReadOnly},
    {IdSetupTorch, ControlKind::CheckBox, 73, 63, 39, 10, "Torch", nullptr},
    {IdSetupTorchLabel, ControlKind::StaticLeft, 123, 64, 28, 8, "Größe:", "Size:"},
    {IdSetupTorchSize, ControlKind::SpinButton, 174, 63, 30, 12, nullptr, nullptr, ReadOnly},

    {IdSetupCornerBox, ControlKind::GroupBox, 67, 8, 112, 57, nullptr, nullptr},
    {IdSetupActivateLabel, ControlKind::StaticLeft, 70, 43, 52, 8, "Aktivieren:", "Activate:"},
    {IdSetupActivateOn, ControlKind::CheckBox, 122, 43, 14, 10, nullptr, nullptr},
    {IdSetupActivateFirst, ControlKind::RadioButton, 138, 48, 14, 10, nullptr, nullptr, Group},
    {IdSetupActivateFirst + 1, ControlKind::RadioButton, 155, 48, 14, 10, nullptr, nullptr},
    {IdSetupActivateFirst + 2, ControlKind::RadioButton, 138, 37, 14, 10, nullptr, nullptr},
    {IdSetupActivateFirst + 3, ControlKind::RadioButton, 155, 37, 14, 10, nullptr, nullptr},
    {IdSetupBlockLabel1, ControlKind::StaticLeft, 70, 21, 52, 8, "Nicht", "do not"},
    {IdSetupBlockLabel2, ControlKind::StaticLeft, 70, 13, 52, 8, "aktivieren:", "activate:"},
    {IdSetupBlockOn, ControlKind::CheckBox, 122, 17, 14, 10, nullptr, nullptr},
    {IdSetupBlockFirst, ControlKind::RadioButton, 138, 22, 14, 10, nullptr, nullptr, Group},
    {IdSetupBlockFirst + 1, ControlKind::RadioButton, 155, 22, 14, 10, nullptr, nullptr},
    {IdSetupBlockFirst + 2, ControlKind::RadioButton, 138, 11, 14, 10, nullptr, nullptr},
    {IdSetupBlockFirst + 3, ControlKind::RadioButton, 155, 11, 14, 10, nullptr, nullptr},

    {IdSetupIdleBox, ControlKind::GroupBox, 178, 25, 173, 40, nullptr, nullptr},
    {IdSetupIdleLabel, ControlKind::StaticLeft, 182, 47, 66, 8, "Aktivieren nach", "Activate after"},
    {IdSetupIdleMinutes, ControlKind::SpinButton, 189, 34, 33, 12, nullptr, nullptr, ReadOnly | RightAligned},
    {IdSetupIdleUnit, ControlKind::StaticLeft, 226, 35, 16, 8, "Min", "min"},
    {IdSetupPasswordOn, ControlKind::CheckBox, 272, 46, 56, 10, "~Passwort", "~Password"},
    {IdSetupPasswordButton, ControlKind::PushButton, 271, 31, 60, 12, "Passwort", "Password"},

    {DidOk, ControlKind::PushButton, 287, 8, 40, 14, "~Ok", nullptr},
    {DidCancel, ControlKind::PushButton, 211, 8, 42, 14, "~Abbruch", "~Cancel"},
};

// The animation whose check box has this id, or 0.
int saverNumberOf(int id) {
    // The position in SaverCheckBoxIds ties a check box to its animation, so the order of that
    // list must agree with the animation numbers.
    const auto at = std::find(SaverCheckBoxIds.begin(), SaverCheckBoxIds.end(), id);
    // Numbers count from 1, which leaves 0 free for every other control: the first id in the list
    // gives 1, the fifth gives 5, and an id that is not in it gives 0.
    return at != SaverCheckBoxIds.end() ? static_cast<int>(at - SaverCheckBoxIds.begin()) + 1 : 0;
}

}  // namespace

// Goes through the fixed controls once, in their order, and copies each into the result; at the
// saver group box it also puts in the column. The two arguments do different work: column says
// which animations to list and with what label, while registered is asked only about check boxes
// in the fixed list. With an empty column the result is just the fixed controls. registered must
// hold a function, since calling an empty std::function throws.
std::vector<ControlTemplate> setupDialogControls(std::span<const SaverColumnBox> column,
                                                 const std::function<bool(int number)>& registered) {
    std::vector<ControlTemplate> controls;
    for (const ControlTemplate& fixed : Controls) {
        // A copy, since Controls is constant and a style bit may have to be added. The bit is
        // joined with |=, so the style the control already has is kept.
        ControlTemplate c = fixed;
        // A check box beside options whose animation the program lacks.
        if (const int number = saverNumberOf(c.id); number != 0 && !registered(number)) c.style |= Disabled;
        // Appended before the test for the group box, so that the column follows the box instead
        // of standing ahead of it.
        controls.push_back(c);
        if (c.id != IdSetupSaverBox) continue;
        // The column: ten units apart from the top. An animation whose check
        // box stands beside its options is not listed twice.
        int row = 0;
        // The caller's order is the order from top to bottom. A number given twice would be listed
        // twice, because the check below looks at the fixed controls and not at the rows already
        // made.
        for (const SaverColumnBox& box : column) {
            // The reverse of saverNumberOf: animation 3 is at index 2. The number must lie between
            // 1 and the length of the list, as the index is not checked here and 0 would turn into
            // a huge one.
            const int id = SaverCheckBoxIds[static_cast<std::size_t>(box.number - 1)];
            // Looks in Controls and not in the result, since the check boxes beside the options
            // come after the group box and have not been copied yet.
            const bool placed = std::any_of(std::begin(Controls), std::end(Controls),
                                            [id](const ControlTemplate& other) { return other.id == id; });
            // Left before row goes up, so a skipped animation leaves no gap in the column.
            if (placed) continue;
            // The first rows stand at y 128, 118 and 108, as y counts upwards. The group box
            // begins at 8, so the thirteenth row, at 8, is the last that stays within it.
            controls.push_back({id, ControlKind::CheckBox, 9, 128 - 10 * row++, 56, 10, box.label, nullptr});
        }
    }
    return controls;
}

// Built at run time, since the list of controls depends on the animations. The frame only refers
// to the controls and does not copy them, so the vector from setupDialogControls must live as long
// as the frame is used. The size of 355 by 202 has room for the highest control, which ends at
// 200, and for the one reaching furthest right, which ends at 353.
DialogTemplate setupDialogFrame(std::span<const ControlTemplate> controls) {
    // A title bar, no system menu.
    return {1200, 0, 0, 355, 202, "Quillo! - Konfiguration", "Quillo! - Setup", TitleBar, controls};
}

}  // namespace quillo
