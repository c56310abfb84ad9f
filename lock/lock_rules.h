// What the lock decides without a window: which keys wake the saver and
// which go into the password entry, the prompt's course from the first key to
// the check, the spacing of wrong passwords, the lines of the channel to the
// program, and the lock's texts in both languages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/message.h"

namespace quillo::lock {

// The prompt's texts (the password dialog's title, its unlock prompt and
// button) and the line the cover shows while another program holds an input.
inline constexpr Text PromptTitle{"Quillo! - Passwort", "Quillo! - Passwort"};
inline constexpr Text PromptText{"Bitte das Passwort eingeben:", "Please enter the password:"};
inline constexpr Text PromptButton{"Ok", "Ok"};
inline constexpr Text KeyboardHeld{"Der Bildschirm ist noch nicht gesperrt: ein anderes Programm hält die Tastatur.",
                                   "The screen is not locked yet: another program holds the keyboard."};
inline constexpr Text PointerHeld{"Der Bildschirm ist noch nicht gesperrt: ein anderes Programm hält die Maus.",
                                  "The screen is not locked yet: another program holds the mouse."};

// The most characters the entry takes: the longest password there is.
inline constexpr std::size_t EntryLimit = 18;

// A key press as the keyboard library gave it.
struct KeyPress {
    enum class Kind { Other, Enter, BackSpace, Escape };
    Kind kind = Kind::Other;
    std::string text;      // what the key gives (UTF-8), control characters included
    bool control = false;  // Ctrl is held
};

// Whether a key gives a character: only such a key ends or wakes the saver;
// Shift, Ctrl, Alt, arrows and function keys alone do not.
bool givesCharacter(const KeyPress& key);
// The character a key adds to the entry, or empty: printable text typed
// without Ctrl (Ctrl+V and the like paste nothing).
std::string_view enteredText(const KeyPress& key);

// The entry: at most EntryLimit characters of UTF-8 in a buffer of its own,
// wiped on every change and when it goes.
class Entry {
public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() { clear(); }

    // Adds whole characters of `text` while there is room.
    void add(std::string_view text);
    void removeLast();
    void clear();
    std::string_view view() const { return {bytes_, length_}; }
    std::size_t characters() const { return characters_; }

private:
    char bytes_[EntryLimit * 4] = {};
    std::size_t length_ = 0;
    std::size_t characters_ = 0;
};

// The pause after the n-th wrong password in a row before the prompt comes
// again: 1 s, doubling up to 16 s; none before the first.
std::int64_t spacingAfter(int wrongInARow);

// The lock's course. Without a password a character key or a movement ends
// the saver. With one, the same opens the prompt (a key's character is the
// entry's first), Enter has the entry checked, and a wrong password closes
// the prompt for the spacing time, during which input does nothing.
enum class Phase { Running, Prompt, Checking, Spacing };

enum class Act {
    Nothing,
    Redraw,      // the entry changed
    OpenPrompt,  // the prompt comes up
    Check,       // the entry is to be checked
    ClosePrompt, // a wrong password: the prompt goes, the saver runs on
    End,         // the saver is over
};

class Course {
public:
    explicit Course(bool password) : password_(password) {}

    // Input is taken only while the lock holds both grabs (`locked`).
    Act key(const KeyPress& key, bool locked, std::int64_t nowMs);
    Act movement(bool locked, std::int64_t nowMs);
    // The check's answer.
    Act checked(bool matches, std::int64_t nowMs);
    // The spacing time is over: the next input opens the prompt again.
    Act tick(std::int64_t nowMs);

    Phase phase() const { return phase_; }
    const Entry& entry() const { return entry_; }
    // When the spacing ends (valid in Spacing).
    std::int64_t spacingEnd() const { return spacingEnd_; }
    int wrongInARow() const { return wrong_; }
    void wipeEntry() { entry_.clear(); }

private:
    Act wake(std::string_view first, std::int64_t nowMs);

    bool password_;
    Phase phase_ = Phase::Running;
    Entry entry_;
    int wrong_ = 0;
    std::int64_t spacingEnd_ = 0;
};

// The channel between the program and the lock, one line a message.
// Program to lock: "password HEX" (the stored form, 40 hex digits) or
// "nopassword" first; later "activity" (the program's monitor saw input) and
// "quit" (the program ends: honoured without a password only).
// Lock to program: "ready ID" (the cover is up; ID the window the program
// shows its picture in), "locked" (both grabs held), "prompt", "resume"
// (the prompt closed on a wrong password), "end".
struct StoredPassword {
    std::uint8_t bytes[20] = {};
};
// The first line's password: nullopt for a line that is neither form; a
// "nopassword" line gives an engaged value with `none` set.
struct PasswordLine {
    bool none = true;
    StoredPassword stored;
};
std::optional<PasswordLine> parsePasswordLine(std::string_view line);
std::string passwordLine(const std::uint8_t* stored, std::size_t size);

}  // namespace quillo::lock
