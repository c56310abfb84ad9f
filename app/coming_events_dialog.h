// The list of today's and tomorrow's events not shown yet (template 1600).
#pragma once

#include <QStringList>

#include "platform/dialog.h"

namespace quillo {

class ComingEventsDialog : public Dialog {
public:
    ComingEventsDialog(const QStringList& lines, QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void control(int id, Notify notification) override;
    void closeRequest() override {}  // only OK closes it

private:
    QStringList lines_;
};

// Reads the event file and shows the list; when nothing is to be listed the
// dialog does not stay on the screen.
void showComingEvents(QWidget* owner);

}  // namespace quillo
