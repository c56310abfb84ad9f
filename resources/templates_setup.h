// The templates of the about dialog, the setup dialog and the password entry.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/dialog_template.h"

namespace quillo {

extern const DialogTemplate AboutDialogTemplate;     // 200
extern const DialogTemplate PasswordDialogTemplate;  // 1500

// The setup dialog (1200) is made for the animations the program has: a
// check box in the saver column for each of `column` (number and label,
// from the top), and the check boxes beside the options of the others,
// disabled for each animation `registered` denies. The template refers to
// the controls, which must outlive it and every dialog made from it.
struct SaverColumnBox {
    int number;
    const char* label;
};
std::vector<ControlTemplate> setupDialogControls(std::span<const SaverColumnBox> column,
                                                 const std::function<bool(int number)>& registered);
DialogTemplate setupDialogFrame(std::span<const ControlTemplate> controls);

// About dialog.
inline constexpr int IdAboutVersion = 101;
inline constexpr int IdAboutNoWarranty = 210;
inline constexpr int IdAboutOwnRisk = 211;
inline constexpr int IdAboutHelpContents = 212;
inline constexpr int IdAboutGettingStarted = 213;
inline constexpr int IdAboutColourNote = 214;
inline constexpr int IdAboutSetup = 215;

// Setup dialog: options of the program.
inline constexpr int IdSetupMinimizeAtStart = 1201;
inline constexpr int IdSetupAlwaysOnTop = 1210;
inline constexpr int IdSetupMouseFocus = 1251;
inline constexpr int IdSetupListAtStart = 1264;
inline constexpr int IdSetupListAtExit = 1263;
inline constexpr int IdSetupLanguageBox = 1208;
inline constexpr int IdSetupGerman = 1204;
inline constexpr int IdSetupEnglish = 1207;
inline constexpr int IdSetupSecondsBox = 1202;
inline constexpr int IdSetupSecondsOff = 1203;
inline constexpr int IdSetupSecondsOn = 1205;

// Setup dialog: the saver animations' check boxes, by number (element s-1
// for animation s); one for each animation the saver can have, which the
// dialog checks against the saver's count.
inline constexpr std::array SaverCheckBoxIds{
    1211, 1212, 1213, 1215, 1214, 1217, 1230, 1249, 1245, 1254, 1257, 1242, 1250, 1260,
};
inline constexpr int IdSetupSaverBox = 1216;
inline constexpr int IdSetupOptionsBox = 1241;
inline constexpr int IdSetupWorms = 1214;
inline constexpr int IdSetupWormCountLabel = 1235;
inline constexpr int IdSetupWormCount = 1234;
inline constexpr int IdSetupWormThick = 1240;
inline constexpr int IdSetupSwarm = 1217;
inline constexpr int IdSetupSwarmCountLabel = 1237;
inline constexpr int IdSetupSwarmCount = 1238;
inline constexpr int IdSetupSwarmThick = 1239;
inline constexpr int IdSetupSwarmColour = 1243;
inline constexpr int IdSetupSwarmSpeedLabel = 1258;
inline constexpr int IdSetupSwarmSpeed = 1252;
inline constexpr int IdSetupSwarmHuntedLabel = 1253;
inline constexpr int IdSetupSwarmHunted = 1259;
inline constexpr int IdSetupPuzzle = 1230;
inline constexpr int IdSetupPartSizeLabel = 1233;
inline constexpr int IdSetupPartSize = 1231;
inline constexpr int IdSetupPuzzleSlow = 1236;
inline constexpr int IdSetupEyes = 1245;
inline constexpr int IdSetupEyesLabel = 1246;
inline constexpr int IdSetupEyesCount = 1247;
inline constexpr int IdSetupTorch = 1254;
inline constexpr int IdSetupTorchLabel = 1256;
inline constexpr int IdSetupTorchSize = 1255;

// Setup dialog: corners, idle time, password. The radio buttons of a corner
// follow the order of Corner: top left, top right, bottom left, bottom right.
inline constexpr int IdSetupCornerBox = 1244;
inline constexpr int IdSetupActivateLabel = 1220;
inline constexpr int IdSetupActivateOn = 1265;
inline constexpr int IdSetupActivateFirst = 1221;
inline constexpr int IdSetupBlockLabel1 = 1225;
inline constexpr int IdSetupBlockLabel2 = 1232;
inline constexpr int IdSetupBlockOn = 1266;
inline constexpr int IdSetupBlockFirst = 1226;
inline constexpr int IdSetupIdleBox = 1248;
inline constexpr int IdSetupIdleLabel = 1219;
inline constexpr int IdSetupIdleMinutes = 1218;
inline constexpr int IdSetupIdleUnit = 206;
inline constexpr int IdSetupPasswordOn = 1209;
inline constexpr int IdSetupPasswordButton = 1261;

// Password entry.
inline constexpr int IdPasswordEntry = 1501;
inline constexpr int IdPasswordPrompt = 1502;

}  // namespace quillo
