// Dialog templates as tables: the frame and every control with its id, kind,
// place and size in dialog units from the lower-left corner of the client
// area, and its German and English texts. Windows are built from them by
// Dialog (platform/dialog.h).
#pragma once

#include <cstdint>
#include <span>

namespace quillo {

enum class ControlKind {
    StaticLeft,        // text, left-aligned, top of its box
    StaticCentre,      // text, centred horizontally, top of its box
    StaticCentreBoth,  // text, centred horizontally and vertically
    PushButton,
    CheckBox,
    RadioButton,       // consecutive radio buttons form one group
    SpinButton,        // numeric; range and value set by the dialog's code
    EntryField,        // one line; text limit set by the dialog's code
    ListBox,           // single selection, no sorting, horizontal scroll bar
    DropDown,          // drop-down list (no typing)
    GroupBox,
    ValueSet,          // grid of text cells (rows and columns set by the dialog's code)
};

// Control style bits.
enum ControlStyle : std::uint32_t {
    Default = 1u << 0,      // the default push button (Enter)
    Disabled = 1u << 1,
    Hidden = 1u << 2,       // not shown
    Password = 1u << 3,     // entry field shows no characters
    ReadOnly = 1u << 4,     // spin button that cannot be typed into
    Group = 1u << 5,        // starts a new radio group
    NotRelabelled = 1u << 6,  // keeps its German text in English
    RightAligned = 1u << 7,   // static, spin button or entry field with right-aligned text
    NoTabStop = 1u << 8,      // not reached by Tab; a push button not by a click either
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    int x, y, cx, cy;  // dialog units, origin at the lower left of the client area
    const char* de;    // German text ("~" marks the mnemonic), or nullptr
    const char* en;    // English text, or nullptr for "same as German"
    std::uint32_t style = 0;
};

// Frame style bits.
enum FrameStyle : std::uint32_t {
    TitleBar = 1u << 0,
    SystemMenu = 1u << 1,  // a close button in the title bar
    MinimizeButton = 1u << 2,
    SystemModal = 1u << 3,  // above every other window while open
};

struct DialogTemplate {
    int id;            // template number, also the window id for help
    int x, y, cx, cy;  // dialog units; x, y from the lower left of the screen
    const char* titleDe;
    const char* titleEn;
    std::uint32_t frame;
    std::span<const ControlTemplate> controls;
};

// Control ids with a fixed meaning.
inline constexpr int DidOk = 1;
inline constexpr int DidCancel = 2;

}  // namespace quillo
