#include "dialogs/password_dialog.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QStringView>

#include "core/message.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "resources/templates_setup.h"

namespace quillo {

std::uint16_t PasswordDialogMode = PasswordModeUnlock;

namespace {

// The unlock prompt is the template's own.
constexpr Text NewPasswordPrompt{"Bitte geben Sie ein Passwort ein:", "Please enter a password:"};
constexpr Text ConfirmPasswordPrompt{"Bitte nochmal zur Kontrolle:", "Please once again for control:"};

// Overwrites every character of the string's buffer, the unused room before
// and after the text included (deletions leave characters there), when this
// string is its only owner; a shared buffer is left alone.
void wipeString(QString& s) {
    if (s.isNull() || !s.isDetached()) return;
    const auto& d = s.data_ptr();
    const qsizetype before = d.freeSpaceAtBegin();
    const qsizetype chars = before + s.size() + d.freeSpaceAtEnd();
    wipe(s.data() - before, static_cast<std::size_t>(chars) * sizeof(QChar));
}

}  // namespace

PasswordDialog::PasswordDialog(QWidget* owner) : Dialog(PasswordDialogTemplate, owner) {}

void PasswordDialog::initDialog() {
    setTextLimit(IdPasswordEntry, PasswordEntryLimit);
    // The field gets a buffer with room for the longest text before the
    // first key, so typing never moves the text and leaves no copies of
    // its beginning in freed memory.
    {
        QString room;
        room.reserve(PasswordEntryLimit + 1);
        setItemText(IdPasswordEntry, room);
    }
    const int language = AppSettings.language;
    if (language == 1) relabel(1);
    if (PasswordDialogMode == PasswordModeNew) setItemText(IdPasswordPrompt, pick(NewPasswordPrompt, language));
    if (PasswordDialogMode == PasswordModeConfirm)
        setItemText(IdPasswordPrompt, pick(ConfirmPasswordPrompt, language));
    centre();
    if (QWidget* field = item(IdPasswordEntry)) field->setFocus();  // typing starts at once
}

void PasswordDialog::takeEntry() {
    auto* field = qobject_cast<QLineEdit*>(item(IdPasswordEntry));
    if (field == nullptr) return;
    // `held` shares the field's buffer. Once the field lets go of it (an
    // empty text also drops its undo history), `held` owns it alone and
    // wipes it; the UTF-8 copy is wiped as soon as it is in entry_.
    QString held = field->text();
    {
        QByteArray bytes = QStringView(held).left(PasswordEntryLimit).toUtf8();
        entry_.assign({bytes.constData(), static_cast<std::size_t>(bytes.size())});
        if (!bytes.isEmpty()) wipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    setItemText(IdPasswordEntry, QString());
    wipeString(held);
}

void PasswordDialog::command(int id) {
    switch (id) {
    case DidOk:
        takeEntry();
        dismiss(1);
        break;
    default: break;  // no Cancel: Escape does nothing
    }
}

void askPassword(QWidget* owner, std::uint16_t mode, SecretText& entry) {
    assertMainThread();
    PasswordDialogMode = mode;
    PasswordDialog dialog(owner);
    dialog.run();
    entry.assign(dialog.entry());
}

void runPasswordSequence(QWidget* owner) {
    assertMainThread();
    SecretText entries[2];
    std::string_view typed[2];
    std::size_t count = 0;
    PasswordStep step = passwordStep({}, AppSettings.language);
    while (step.action == PasswordAction::Ask && count < 2) {
        askPassword(owner, step.askMode, entries[count]);
        typed[count] = entries[count].view();
        ++count;
        step = passwordStep({typed, count}, AppSettings.language);
    }
    applyPasswordStep(AppSettings, step, typed[0]);
    if (step.message) showMessage(ownerOf(owner), step.message->title, step.message->text, step.message->button);
}

}  // namespace quillo
