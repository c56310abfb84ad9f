// The program's permanent window (template 300): the clock in the title, the
// due check once a minute, and the buttons to the rest of the program.
#pragma once

#include <QTimer>

#include "app/alert_dialog.h"
#include "core/clock_tick.h"
#include "core/due_check.h"
#include "core/settings.h"
#include "platform/dialog.h"
#include "saver/activity_monitor.h"

namespace quillo {

class MainWindow : public Dialog {
public:
    MainWindow();

    // The period the clock timer runs with, in seconds.
    int clockPeriod() const { return period_; }
    const QTimer& clockTimer() const { return clock_; }

    // One clock tick: raise if asked, follow a changed interval, refresh the
    // title and run the due check for the reading.
    void tick();

    // Ends the program as the End button does (the place stored, the settings
    // written, the message loops left), for a signal to end.
    void end();
    // True once the window is ending, by End, a close request or a signal.
    bool ending() const { return ending_; }
    // Whether the opening has read the settings: only then may they be written.
    bool settingsKnown() const { return settingsKnown_; }
    // Where the window was last seen, as End would store it.
    const WindowPos& lastPlace() const { return lastPlace_; }

    // One of the window's commands, as its buttons and menus give them.
    void runCommand(int id) { command(id); }

    void setVisible(bool visible) override;

    // The idle timer (timer 121): restarted by activity, its expiry starts
    // the saver.
    const QTimer& idleTimer() const { return idle_; }
    void restartIdleTimer();

protected:
    void initDialog() override;
    void command(int id) override;
    void activated(bool active) override;
    void closeRequest() override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void startClock();
    void leaveLoops(bool everyLoop);
    void storeAndWriteSettings();
    void startActivityMonitor();
    void idleTimerExpired();

    QTimer clock_;
    QTimer idle_;
    std::int64_t idleEnd_ = 0;  // the idle period's end, monotonicMs()
    static std::int64_t monotonicMs();
    ActivityMonitor monitor_;
    int period_ = 1;
    DueCheckState dueCheck_;
    QtAlertPresenter presenter_;
    bool ending_ = false;
    bool settingsKnown_ = false;
    bool shownOnce_ = false;
    bool hiddenAtStart_ = false;  // "minimise at start" where a tray brings it back
    WindowPos lastPlace_;
    int labelLanguage_ = 0;  // the buttons are built in German
};

}  // namespace quillo
