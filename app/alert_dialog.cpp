#include "app/alert_dialog.h"

#include "core/event_table.h"
#include "core/settings.h"
#include "core/window_texts.h"
#include "dialogs/event_editor.h"
#include "platform/message_box.h"
#include "platform/program_start.h"
#include "platform/sound.h"
#include "resources/templates.h"

namespace quillo {

EventAlertDialog::EventAlertDialog(const AlertInfo& info, QWidget* owner)
    : Dialog(EventAlertTemplate, owner), info_(info) {}

void EventAlertDialog::initDialog() {
    centre();
    deleteRequested_ = 0;
    const AlertOpening shown = alertOpening(info_, readClock(), AppSettings.language);
    // The buttons' labels are the template's, the title is the kind's.
    relabel(AppSettings.language);
    setItemText(IdAlertText, QString::fromStdString(shown.text));
    setItemText(IdAlertDateLine, QString::fromStdString(shown.dateLine));
    setItemText(IdAlertCurrentLine, QString::fromStdString(shown.currentLine));
    setTitle(QString::fromStdString(shown.title));
    enableItem(IdAlertDelete, shown.deleteEnabled);
    // The first key goes to OK, never to Delete.
    item(DidOk)->setFocus();
}

void EventAlertDialog::command(int id) {
    assertMainThread();
    switch (id) {
    case DidOk: dismiss(1); break;
    case IdAlertDelete:
        deleteRequested_ = 1;
        dismiss(1);
        break;
    case IdAlertMoveEdit: {
        CurrentIndex = info_.index;
        const bool edited = editEventForAlert(this);
        if (edited && info_.index >= 0 && info_.index < static_cast<int>(EventTable.size()))
            EventTable[static_cast<std::size_t>(info_.index)] = CurrentEvent;
        dismiss(1);
        break;
    }
    default: break;  // Escape and everything else are ignored
    }
}

int QtAlertPresenter::presentAlert(const AlertInfo& info) {
    assertMainThread();
    EventAlertDialog alert(info, owner_);
    alert.run();
    return static_cast<int>(alert.deleteRequested());
}

void QtAlertPresenter::launchProgram(const std::string& program) {
    // The attempt runs on a thread of its own; the port hands the box over to
    // the main thread, without the owner where it has gone by then.
    const Owner owner = ownerOf(owner_);
    launchProgramInBackground(program, [owner](MessageBoxTexts box) {
        showMessage(owner, box.title, box.text, MessageButton::Ok);
    });
}

void QtAlertPresenter::beepSweep() { quillo::beepSweep(); }

}  // namespace quillo
