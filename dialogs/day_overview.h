// The day overview (template 1100): the events that fall on ChosenDate, with
// New, Edit and Delete. Every action closes it.
#pragma once

#include "dialogs/table_watch.h"
#include "platform/dialog.h"

namespace quillo {

class DayOverviewDialog : public Dialog {
public:
    explicit DayOverviewDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void control(int id, Notify notification) override;
    void closeRequest() override {}  // only its buttons end it

private:
    // The selected line into SharedText and its index into CurrentIndex;
    // false when no line is selected.
    bool takeSelectedEvent();
    void storePositionAndClose();
    // The lines of ChosenDate's events in EventTable; with `keepView` the
    // selected event stays selected while it is listed.
    void fillDayLines(bool keepView);

    // After an alert's save EventTable is what the file holds.
    TableWatch tableWatch_{this, [this] { fillDayLines(true); }};
};

// Opens the overview of ChosenDate modally; always 1.
int runDayOverview(QWidget* owner);

}  // namespace quillo
