// The event list (template 500): every record of the event file as one line,
// and the buttons that create, edit, delete, sort and search events.
#pragma once

#include "dialogs/table_watch.h"
#include "platform/dialog.h"

namespace quillo {

class EventListDialog : public Dialog {
public:
    explicit EventListDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void control(int id, Notify notification) override;
    void closeRequest() override {}  // only OK ends it

private:
    // Empties the list and adds one line per record of the event file; with
    // `keepView` the selected line and the scrolled position stay.
    void fillEventList(bool keepView = false);
    void purgeIfPending();

    // An alert marks or moves records in place: every line keeps its record.
    TableWatch tableWatch_{this, [this] { fillEventList(true); }};
};

// Opens the event list modally; the main window's "Termine" button.
void runEventList(QWidget* owner);

}  // namespace quillo
