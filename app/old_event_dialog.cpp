/*
 * Asks about one outdated event in a dialog whose dismiss value, delete or keep, becomes the
 * asker's answer.
 */
#include "app/old_event_dialog.h"

#include "core/settings.h"
#include "resources/templates.h"

namespace quillo {

OldEventDialog::OldEventDialog(const QString& line, QWidget* owner) : Dialog(OldEventTemplate, owner), line_(line) {}

void OldEventDialog::initDialog() {
    centre();
    setItemText(IdOldEventLine, line_);
    if (AppSettings.language == 1) relabel(1);
}

void OldEventDialog::command(int id) {
    switch (id) {
    case DidOk: dismiss(DeleteOutdated); break;
    case IdOldEventDeleteAll:
        // The dismiss value answers for this event alone; the choice for the others has to outlive
        // the dialog, so it goes into this flag.
        DeleteAllOutdated = 1;
        dismiss(DeleteOutdated);
        break;
    case DidCancel: dismiss(KeepOutdated); break;
    default: break;
    }
}

int OldEventAsker::askAboutOutdatedEvent(const std::string& line) {
    OldEventDialog dialog(QString::fromStdString(line), owner_);
    return dialog.run();
}

}  // namespace quillo
