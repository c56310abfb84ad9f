// The day overview (template 1100): the events that fall on ChosenDate, with
// New, Edit and Delete. Every action closes it.
#pragma once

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
};

// Opens the overview of ChosenDate modally; always 1.
int runDayOverview(QWidget* owner);

}  // namespace quillo
