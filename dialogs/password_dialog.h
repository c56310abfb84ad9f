// The password entry (template 1500): one line of hidden text for unlocking
// the saver, for a new password and for its confirmation; and the sequence
// that sets a new saver password.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/password.h"
#include "platform/dialog.h"

namespace quillo {

// What the password dialog asks for (PasswordModeUnlock, PasswordModeNew or
// PasswordModeConfirm); set by its caller before it shows it.
extern std::uint16_t PasswordDialogMode;

// The most the entry field takes: the longest password there can be, so
// nothing typed is dropped when the text is taken.
inline constexpr int PasswordEntryLimit = static_cast<int>(MaxPasswordLength);

class PasswordDialog : public Dialog {
public:
    explicit PasswordDialog(QWidget* owner);

    // The text entered, after the dialog has closed. It lives in a buffer
    // that is wiped when the dialog goes.
    std::string_view entry() const { return entry_.view(); }

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // only OK ends it

private:
    void takeEntry();

    SecretText entry_;
};

// Shows the password dialog in `mode`, owned by `owner`, and leaves what was
// typed in `entry`.
void askPassword(QWidget* owner, std::uint16_t mode, SecretText& entry);

// Asks for a new password and its confirmation, owned by `owner`. An equal,
// non-empty pair becomes the stored password of AppSettings with
// passwordEnabled left as it is; an empty entry, a mismatch (with a message)
// or a failure to store it turns the password off and clears it. Writes no file.
void runPasswordSequence(QWidget* owner);

}  // namespace quillo
