// The program's permanent window (template 300): the clock in the title, the
// due check once a minute, and the buttons to the rest of the program.
#pragma once

#include <QTimer>

#include "app/alert_dialog.h"
#include "core/due_check.h"
#include "platform/dialog.h"

namespace quillo {

// The clock timer's period for a clockInterval setting: the value as it is
// for 1 to 58 seconds; anything else would spin (0) or skip minutes (over 60),
// so it is kept within 1 to 58. The setting itself is never changed.
int clockPeriodFor(int clockInterval);

class MainWindow : public Dialog {
public:
    MainWindow();

    // The period the clock timer runs with, in seconds.
    int clockPeriod() const { return period_; }
    const QTimer& clockTimer() const { return clock_; }

    // One clock tick: raise if asked, follow a changed interval, refresh the
    // title and run the due check for the reading.
    void tick();

protected:
    void initDialog() override;
    void command(int id) override;
    void activated(bool active) override;
    void closeRequest() override;

private:
    void relabelButtons();
    void startClock();

    QTimer clock_;
    int period_ = 1;
    DueCheckState dueCheck_;
    QtAlertPresenter presenter_;
};

}  // namespace quillo
