#include "dialogs/setup_dialog.h"

#include <cstdint>
#include <optional>

#include "core/password.h"
#include "core/settings.h"
#include "core/setup_choices.h"
#include "dialogs/password_dialog.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/templates_setup.h"
#include "saver/animation.h"
#include "saver/saver_state.h"

namespace quillo {

static_assert(SaverCheckBoxIds.size() == SaverCount, "a check box for each animation number");

namespace {

// Check boxes that edit a flag of their own (the saver animations aside).
struct FlagBox {
    int id;
    std::uint32_t Settings::*field;
};
constexpr FlagBox FlagBoxes[] = {
    {IdSetupMinimizeAtStart, &Settings::minimizeAtStart},
    {IdSetupAlwaysOnTop, &Settings::alwaysOnTop},
    {IdSetupMouseFocus, &Settings::mouseFocus},
    {IdSetupListAtStart, &Settings::listAtStart},
    {IdSetupListAtExit, &Settings::listAtExit},
    {IdSetupWormThick, &Settings::wormThickLines},
    {IdSetupSwarmThick, &Settings::swarmThickLines},
    {IdSetupSwarmColour, &Settings::swarmColorChange},
    {IdSetupPuzzleSlow, &Settings::puzzleSlow},
    {IdSetupPasswordOn, &Settings::passwordEnabled},
    {IdSetupActivateOn, &Settings::activateCornerOn},
    {IdSetupBlockOn, &Settings::blockCornerOn},
};

// Spin buttons, their field and their limits.
struct SpinField {
    int id;
    std::uint16_t Settings::*field;
    int low;
    int high;
};
constexpr SpinField SpinFields[] = {
    {IdSetupIdleMinutes, &Settings::saverIdleMinutes, 0, 30},
    {IdSetupSwarmCount, &Settings::swarmCount, 2, 300},
    {IdSetupWormCount, &Settings::wormCount, 1, 300},
    {IdSetupEyesCount, &Settings::eyesCount, 2, 10},
    {IdSetupTorchSize, &Settings::torchSize, 5, 48},
    {IdSetupSwarmSpeed, &Settings::swarmSpeed, 1, 25},
    {IdSetupSwarmHunted, &Settings::swarmHunted, 1, 9},
};

// The check box of animation `number` if the program has the animation; 0
// for one it lacks, which has none, or a disabled one beside its options.
int saverBoxOf(const Dialog& dialog, int number) {
    const int id = SaverCheckBoxIds[static_cast<std::size_t>(number - 1)];
    return findAnimation(number) != nullptr && dialog.item(id) != nullptr ? id : 0;
}

}  // namespace

const DialogTemplate& setupDialogTemplate() {
    static const std::vector<ControlTemplate> controls = [] {
        std::vector<SaverColumnBox> column;
        for (const AnimationEntry* entry : saverColumn(registeredAnimations()))
            column.push_back({entry->number, entry->label});
        return setupDialogControls(column, [](int number) { return findAnimation(number) != nullptr; });
    }();
    static const DialogTemplate templ = setupDialogFrame(controls);
    return templ;
}

SetupDialog::SetupDialog(QWidget* owner) : Dialog(setupDialogTemplate(), owner) {}

void SetupDialog::initDialog() {
    screenWidth_ = ScreenWidth;
    screenHeight_ = ScreenHeight;
    centre();
    const Settings& s = AppSettings;

    // A disabled check box of an animation the program lacks still shows
    // its flag.
    for (std::size_t i = 0; i < SaverCount; ++i) setChecked(SaverCheckBoxIds[i], s.saverEnabled[i] == 1);
    for (const FlagBox& box : FlagBoxes) setChecked(box.id, s.*box.field == 1);

    // A value that is neither choice ticks neither radio button.
    setChecked(IdSetupSecondsOff, s.clockInterval == 58);
    setChecked(IdSetupSecondsOn, s.clockInterval == 1);
    setChecked(IdSetupGerman, s.language == 0);
    setChecked(IdSetupEnglish, s.language == 1);

    for (const SpinField& spin : SpinFields) {
        setSpinRange(spin.id, spin.low, spin.high);
        setSpinValue(spin.id, s.*spin.field);
    }

    const PartSizeChoices sizes = partSizeChoices(s.puzzlePartSize);
    listClear(IdSetupPartSize);
    for (const char* size : sizes.entries) listAppend(IdSetupPartSize, size);
    listSelect(IdSetupPartSize, sizes.selected);

    // A stored point that is no corner of this screen ticks no radio button.
    const auto tick = [this](int first, std::int32_t x, std::int32_t y) {
        if (const auto corner = cornerAt({x, y}, screenWidth_, screenHeight_))
            setChecked(first + static_cast<int>(*corner), true);
    };
    tick(IdSetupActivateFirst, s.activateCornerX, s.activateCornerY);
    tick(IdSetupBlockFirst, s.blockCornerX, s.blockCornerY);

    if (s.language == 1) relabel(1);
}

void SetupDialog::store() {
    assertMainThread();
    Settings& s = AppSettings;
    // The flag of an animation the program lacks stays as it is.
    for (int number = 1; number <= SaverCount; ++number)
        if (const int id = saverBoxOf(*this, number))
            s.saverEnabled[static_cast<std::size_t>(number - 1)] = isChecked(id) ? 1 : 0;
    for (const FlagBox& box : FlagBoxes) s.*box.field = isChecked(box.id) ? 1 : 0;

    s.puzzlePartSize = storedPartSize(listSelection(IdSetupPartSize));

    for (const SpinField& spin : SpinFields) s.*spin.field = static_cast<std::uint16_t>(spinValue(spin.id));

    const auto ticked = [this](int first) -> std::optional<Corner> {
        for (int i = 0; i < CornerCount; ++i)
            if (isChecked(first + i)) return static_cast<Corner>(i);
        return std::nullopt;
    };
    storeCorners(s, ticked(IdSetupActivateFirst), ticked(IdSetupBlockFirst), screenWidth_, screenHeight_);

    // Neither radio ticked (an unknown stored value) keeps the value.
    if (isChecked(IdSetupSecondsOff)) s.clockInterval = 58;
    if (isChecked(IdSetupSecondsOn)) s.clockInterval = 1;
    if (isChecked(IdSetupGerman)) s.language = 0;
    if (isChecked(IdSetupEnglish)) s.language = 1;

    if (s.passwordEnabled == 0)
        clearPassword(s);
    else if (!hasPassword(s))
        runPasswordSequence(this);

    writeSettings(ownerOf(this));
}

void SetupDialog::command(int id) {
    switch (id) {
    case DidOk:
        store();
        dismiss(Stored);
        break;
    case DidCancel: dismiss(Cancelled); break;
    case IdSetupPasswordButton:
        // Replaces the stored password without asking for the old one; it
        // stays in memory whatever closes the dialog.
        AppSettings.passwordEnabled = 1;
        runPasswordSequence(this);
        setChecked(IdSetupPasswordOn, AppSettings.passwordEnabled == 1);
        break;
    default: break;
    }
}

}  // namespace quillo
