#include "app/alert_dialog.h"

#include <QApplication>

#include "core/codepage.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "core/window_texts.h"
#include "platform/message_box.h"
#include "platform/program_start.h"
#include "platform/sound.h"
#include "resources/templates.h"

namespace quillo {

std::function<bool(QWidget* owner)> EditEventForAlert;

EventAlertDialog::EventAlertDialog(const AlertInfo& info, QWidget* owner)
    : Dialog(EventAlertTemplate, owner), info_(info) {}

void EventAlertDialog::initDialog() {
    const int language = AppSettings.language;
    centre();
    setItemText(IdAlertText, QString::fromStdString(cp850ToUtf8(info_.text)));
    deleteRequested_ = 0;
    const ClockReading now = readClock();
    setItemText(IdAlertDateLine, QString::fromStdString(alertDateLine(info_, now, language)));
    setItemText(IdAlertCurrentLine, QString::fromStdString(alertCurrentLine(now, language)));
    setTitle(QString::fromStdString(alertTitle(AlertKind::Event, language)));
    if (language == 1) {
        for (int id : {IdAlertDelete, IdAlertMoveEdit}) {
            for (const ControlTemplate& c : dialogTemplate().controls)
                if (c.id == id) setItemText(id, mnemonicText(c.en));
        }
    }
    if (info_.kind != AlertKind::Event) {
        // A notice cannot delete the event it announces.
        setTitle(QString::fromStdString(alertTitle(info_.kind, language)));
        enableItem(IdAlertDelete, false);
    }
    // The first key goes to OK, never to Delete.
    item(DidOk)->setFocus();
}

void EventAlertDialog::command(int id) {
    switch (id) {
    case DidOk: dismiss(1); break;
    case IdAlertDelete:
        deleteRequested_ = 1;
        dismiss(1);
        break;
    case IdAlertMoveEdit: {
        CurrentIndex = info_.index;
        const bool edited = EditEventForAlert && EditEventForAlert(this);
        if (edited && info_.index >= 0 && info_.index < static_cast<int>(EventTable.size()))
            EventTable[static_cast<std::size_t>(info_.index)] = CurrentEvent;
        dismiss(1);
        break;
    }
    default: break;  // Escape and everything else are ignored
    }
}

int QtAlertPresenter::presentAlert(const AlertInfo& info) {
    EventAlertDialog alert(info, owner_);
    alert.run();
    return static_cast<int>(alert.deleteRequested());
}

void QtAlertPresenter::launchProgram(const std::string& program) {
    QPointer<QWidget> owner = owner_;
    launchProgramInBackground(program, [owner](std::string message) {
        // The attempt runs on a thread of its own; the box belongs on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [owner, message] {
                showMessageBox(owner, "FEHLER / ERROR", QString::fromStdString(message), MessageButton::Ok);
            },
            Qt::QueuedConnection);
    });
}

void QtAlertPresenter::beepSweep() { quillo::beepSweep(); }

}  // namespace quillo
