#include "app/coming_events_dialog.h"

#include "core/clock.h"
#include "core/coming_events.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "resources/templates.h"

namespace quillo {

ComingEventsDialog::ComingEventsDialog(const QStringList& lines, QWidget* owner)
    : Dialog(ComingEventsTemplate, owner), lines_(lines) {}

void ComingEventsDialog::initDialog() {
    centre();
    if (AppSettings.language == 1) relabel(1);
    listSetLines(IdComingList, lines_);
    // Only OK and Enter close the list: a double-click on a line does nothing.
    listSetDoubleClickEnters(IdComingList, false);
}

void ComingEventsDialog::command(int id) {
    if (id == DidOk) dismiss(1);
}

void ComingEventsDialog::control(int id, Notify notification) {
    // The list has the focus when the dialog opens: Enter there means OK.
    if (id == IdComingList && notification == Notify::Enter) command(DidOk);
}

void showComingEvents(QWidget* owner) {
    QStringList lines;
    for (const std::string& line : collectComingEvents(ownerOf(owner), readClock()))
        lines.append(QString::fromStdString(line));
    if (lines.isEmpty()) return;
    ComingEventsDialog dialog(lines, owner);
    dialog.run();
}

}  // namespace quillo
