// What every saver animation is: one file that owns its state, draws only on
// the canvas, and tells the host how long to wait before its next step; and
// the registry through which each file makes itself known (its number, its
// label, the settings it reads with their setup ranges, and a factory). The
// setup dialog's saver column and the commands 131..144 are built from the
// registry.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/message.h"
#include "core/settings.h"
#include "saver/canvas.h"

namespace quillo {

// What an animation draws on.
enum class SaverSurface {
    Window,    // the saver window, black when it starts
    Desktop,   // a picture of the screen as it was before the saver came up
};

// What the host gives an animation for one run; read-only for the animation.
struct SaverContext {
    int screenWidth = 0;   // the canvas's size, whole screen
    int screenHeight = 0;
    bool deepColour = true;
    Settings settings;     // a copy, clamped into the setup ranges
    int language = 0;
    // The main window's place and size when the saver started (lower-left
    // corner, pels from the bottom left of the screen).
    WindowPos savedMainWindowPos;
    // Flying: where the main window's picture is to be drawn now (its
    // lower-left corner). Thread-safe; the window draws it over the canvas.
    std::function<void(int x, int y)> moveMainWindow;
    // An error box an animation shows itself (it must not wait for the main
    // thread, which may be waiting for the animation).
    std::function<void(const Text& title, const Text& text)> showError;
    // True once the host wants the animation to end; an animation with a
    // long step tests it inside the step.
    std::function<bool()> stopRequested;
    // The mask of a line of text in the window's default font (printable
    // ASCII; other characters are left out). Safe on the animation's thread.
    std::function<TextMask(const std::string&)> textMask;
};

class Animation {
public:
    virtual ~Animation() = default;
    // Prepares the run: initial drawing, state, allocations.
    virtual void start(Canvas& canvas, SaverContext& context) = 0;
    // One step of the animation's loop; returns the pause before the next.
    virtual std::chrono::microseconds step(Canvas& canvas) = 0;
    // Frees what start took; the host calls it once, after the last step.
    virtual void end() {}
};

// A setting an animation reads, with the range the setup dialog offers.
using U16Setting = std::uint16_t Settings::*;
using U32Setting = std::uint32_t Settings::*;
struct SettingRange {
    std::variant<U16Setting, U32Setting> field;
    int low;
    int high;
};

struct AnimationEntry {
    int number = 0;            // 1..14, element number-1 of saverEnabled
    const char* label = "";    // the same in both languages
    SaverSurface surface = SaverSurface::Window;
    std::vector<SettingRange> settings;
    std::function<std::unique_ptr<Animation>()> make;
};

// Adds an entry; returns true so a file can register from a constant's
// initialiser. A second entry with the same number replaces nothing and
// gives false, as does a number outside 1..14.
bool registerAnimation(AnimationEntry entry);
// The entry with that number, or null.
const AnimationEntry* findAnimation(int number);
// Every entry, by number.
std::vector<const AnimationEntry*> registeredAnimations();

// The setup dialog's column of names: the entries of `entries` that read no
// settings, alphabetically by label, from the top. The others have their
// options beside their check box.
std::vector<const AnimationEntry*> saverColumn(std::span<const AnimationEntry* const> entries);

// Clamps the fields an entry reads into their ranges.
void clampSettings(Settings& settings, std::span<const SettingRange> ranges);

}  // namespace quillo
