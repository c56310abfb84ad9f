// The saver password in its stored form: Argon2id over the text with an
// 8-byte random salt, salt and 12-byte tag filling the 20-byte field. The
// clear text is never stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/message.h"
#include "core/settings.h"

namespace quillo {

inline constexpr std::size_t PasswordSaltSize = 8;
inline constexpr std::size_t PasswordTagSize = 12;
inline constexpr std::size_t MaxPasswordLength = 18;

// Stores the salted digest of `text` in settings.password. False when no
// random salt could be had or hashing failed; the field is then unchanged.
bool setPassword(Settings& settings, std::string_view text);
void clearPassword(Settings& settings);
bool hasPassword(const Settings& settings);
// True when `text` is the stored password; with none stored, when it is empty.
bool passwordMatches(const Settings& settings, std::string_view text);

// What the password dialog asks for; its caller sets the mode before it
// shows the dialog.
inline constexpr std::uint16_t PasswordModeUnlock = 0;
inline constexpr std::uint16_t PasswordModeNew = 1;
inline constexpr std::uint16_t PasswordModeConfirm = 2;

inline constexpr Text PasswordsDiffer{"Passwörter stimmen nicht überein!", "Passwords not identical!"};

// The password-setting sequence, decided one step at a time: given the
// entries typed so far (none, the first, or the first and its confirmation),
// what the setup dialog does next. It asks in a mode until it has what it
// needs; an equal, non-empty pair is stored; an empty entry turns the
// password off, and so does a mismatch, with a message box.
enum class PasswordAction { Ask, Store, TurnOff };

struct PasswordMessage {
    std::string title;
    std::string text;
    MessageButton button;
    bool operator==(const PasswordMessage&) const = default;
};

struct PasswordStep {
    PasswordAction action = PasswordAction::Ask;
    std::uint16_t askMode = PasswordModeNew;  // the dialog's mode, for Ask
    std::optional<PasswordMessage> message;   // shown after the step is carried out
};

PasswordStep passwordStep(std::span<const std::string_view> entries, int language);

// Carries out a final step: Store makes `first` the stored password and
// leaves passwordEnabled as it is; TurnOff sets passwordEnabled to 0 and
// clears the password. A password that cannot be stored (no random salt)
// goes off too: one that is on but not stored would let anyone in.
void applyPasswordStep(Settings& settings, const PasswordStep& step, std::string_view first);

// Overwrites memory that held a clear text, in a way the compiler keeps.
void wipe(void* data, std::size_t size);

// A buffer for a clear text that wipes itself when it goes.
class SecretText {
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { clear(); }

    // Keeps at most `capacity()` bytes of `text`.
    void assign(std::string_view text);
    void clear();
    std::string_view view() const { return {buffer_, length_}; }
    static constexpr std::size_t capacity() { return sizeof buffer_; }

private:
    char buffer_[64] = {};
    std::size_t length_ = 0;
};

}  // namespace quillo
