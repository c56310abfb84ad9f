#include "app/main_window.h"

#include <QAction>
#include <QCoreApplication>

#include "app/coming_events_dialog.h"
#include "app/old_event_dialog.h"
#include "core/event_table.h"
#include "core/outdated_events.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/window_texts.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/event_editor.h"
#include "dialogs/event_list.h"
#include "dialogs/about_dialog.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/help_table.h"
#include "resources/templates.h"

namespace quillo {

int clockPeriodFor(int clockInterval) {
    if (clockInterval < 1) return 1;
    if (clockInterval > 58) return 58;
    return clockInterval;
}

MainWindow::MainWindow() : Dialog(MainWindowTemplate, nullptr), presenter_(this) {
    EditEventForAlert = editEventForAlert;
    // A coarse timer may slip past a whole wall-clock minute.
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, [this] { tick(); });
    // The title is what this window is for: the longest one must fit.
    makeRoomForTitle("Donnerstag, 28.12.2026 - 00:00:00");
}

void MainWindow::startClock() {
    period_ = clockPeriodFor(AppSettings.clockInterval);
    clock_.start(period_ * 1000);
}

void MainWindow::initDialog() {
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.mainWindowPos);
    EventTable.clear();
    startClock();
    seedRandom(static_cast<unsigned>(readClock().hundredths));
    // What fell due while the program was not running, before the outdated
    // events are offered for deletion.
    catchUpAtStart(dueCheck_, readClock(), presenter_, ownerOf(this));
    OldEventAsker asker(this);
    scanOutdatedEvents(ownerOf(this), readClock(), asker);
    loadEvents(ownerOf(this));
    // Where other programs have a system menu, this window has a context menu.
    auto* randomSaver = new QAction(mnemonicText("~Random Screen-Saver"), this);
    connect(randomSaver, &QAction::triggered, this, [this] { command(IdRandomSaver); });
    addAction(randomSaver);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    if (AppSettings.listAtStart == 1) showComingEvents(this);
}

void MainWindow::tick() {
    if (AppSettings.alwaysOnTop == 1) raise();
    if (period_ != clockPeriodFor(AppSettings.clockInterval)) startClock();
    const ClockReading now = readClock();
    setTitle(QString::fromStdString(mainWindowTitle(now, AppSettings.language, period_)));
    // The check may open an alert and wait in it. It runs from the event loop,
    // not inside this timer's slot, so the clock keeps ticking above the alert.
    QMetaObject::invokeMethod(
        this, [this, now] { runDueCheck(dueCheck_, now, presenter_, ownerOf(this)); }, Qt::QueuedConnection);
}

void MainWindow::relabelButtons() {
    for (const ControlTemplate& c : dialogTemplate().controls)
        if (!(c.style & NotRelabelled))
            setItemText(c.id, mnemonicText(AppSettings.language == 1 && c.en != nullptr ? c.en : c.de));
}

void MainWindow::activated(bool) { relabelButtons(); }

void MainWindow::command(int id) {
    switch (id) {
    case IdMainInfoSetup: runAboutDialog(this); break;
    case IdMainDates: runEventList(this); break;
    case IdMainCalendar: runCalendar(this); break;
    case IdMainHelp: showHelpPage(gettingStartedPage(AppSettings.language)); break;
    case IdMainEnd:
        storeWindowPos(this, AppSettings.mainWindowPos);
        writeSettings(ownerOf(this));
        clock_.stop();
        QCoreApplication::quit();
        dismiss(1);
        break;
    default: break;
    }
}

void MainWindow::closeRequest() {
    // Closing from the title bar or the task list keeps the position read at
    // opening: only End stores where the window is.
    clock_.stop();
    writeSettings(ownerOf(this));
    QCoreApplication::quit();
}

}  // namespace quillo
