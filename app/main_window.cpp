#include "app/main_window.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "app/coming_events_dialog.h"
#include "app/old_event_dialog.h"
#include "core/event_file.h"
#include "core/event_table.h"
#include "core/outdated_events.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/window_texts.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/event_list.h"
#include "dialogs/about_dialog.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/help_table.h"
#include "resources/templates.h"
#include "saver/saver_host.h"
#include "saver/saver_state.h"
#include "saver/saver_window.h"

namespace quillo {

namespace {

// Asks about the outdated events until the program is told to end; from
// then on every further one is kept without a question.
class OpeningAsker : public OutdatedEventAsker {
public:
    OpeningAsker(MainWindow* window) : window_(window), asker_(window) {}
    int askAboutOutdatedEvent(const std::string& line) override {
        if (window_->ending()) return KeepOutdated;
        const int answer = asker_.askAboutOutdatedEvent(line);
        return window_->ending() ? KeepOutdated : answer;
    }

private:
    MainWindow* window_;
    OldEventAsker asker_;
};

}  // namespace

MainWindow::MainWindow() : Dialog(MainWindowTemplate, nullptr), presenter_(this) {
    // A coarse timer may slip past a whole wall-clock minute.
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, [this] { tick(); });
    // The title is what this window is for: the longest one must fit.
    makeRoomForTitle("Donnerstag, 28.12.2026 - 00:00:00");
    // Its expiry may open the saver, a modal window: from the event loop, so
    // that the clock keeps ticking above it.
    // The idle period is measured on the monotonic clock: the timer only
    // wakes the window to look.
    idle_.setTimerType(Qt::PreciseTimer);
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        // Switched off meanwhile: the monitor stops the timer at its next look.
        if (AppSettings.saverIdleMinutes == 0) return;
        const std::int64_t now = monotonicMs();
        if (idleWaitMs(now, idleEnd_) > 0) {
            idle_.start(idleWaitMs(now, idleEnd_));
            return;
        }
        // The next period follows on from this one, as a repeating timer's
        // would, unless input restarts it.
        idleEnd_ += idlePeriodMs(AppSettings.saverIdleMinutes);
        if (idleEnd_ <= now) idleEnd_ = now + idlePeriodMs(AppSettings.saverIdleMinutes);
        idle_.start(idleWaitMs(now, idleEnd_));
        QMetaObject::invokeMethod(this, [this] { idleTimerExpired(); }, Qt::QueuedConnection);
    });
}

std::int64_t MainWindow::monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MainWindow::restartIdleTimer() {
    if (ending_ || SaverState.load() != SaverNone || AppSettings.saverIdleMinutes == 0) return;
    const std::int64_t now = monotonicMs();
    idleEnd_ = now + idlePeriodMs(AppSettings.saverIdleMinutes);
    idle_.start(idleWaitMs(now, idleEnd_));
}

void MainWindow::idleTimerExpired() {
    if (ending_) return;
    startByIdleness(this, [](QWidget* window) { static_cast<MainWindow*>(window)->restartIdleTimer(); });
}

void MainWindow::startActivityMonitor() {
    // The monitor's thread only posts here.
    QPointer<MainWindow> self(this);
    auto post = [self](auto what) {
        return [self, what] {
            QMetaObject::invokeMethod(
                qApp,
                [self, what] {
                    if (self && !self->ending_) what(*self);
                },
                Qt::QueuedConnection);
        };
    };
    ActivityHooks hooks;
    hooks.restartIdleTimer = post([](MainWindow& w) { w.restartIdleTimer(); });
    hooks.stopIdleTimer = post([](MainWindow& w) { w.idle_.stop(); });
    hooks.endSaver = post([](MainWindow&) {
        if (SaverWindow* saver = runningSaverWindow()) saver->activity();
    });
    hooks.startFromCorner = post([](MainWindow& w) { w.idleTimerExpired(); });
    if (!monitor_.start(std::move(hooks)))
        std::fprintf(stderr, "Quillo!: the pointer and the keyboard cannot be watched; the saver starts only "
                             "from its menu item\n");
}

void MainWindow::startClock() {
    period_ = clockPeriodFor(AppSettings.clockInterval);
    clock_.start(period_ * 1000);
}

void MainWindow::initDialog() {
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.mainWindowPos);
    settingsKnown_ = true;
    lastPlace_ = AppSettings.mainWindowPos;  // until the window shows where it is
    EventTable.clear();
    startClock();
    seedRandom(static_cast<unsigned>(readClock().hundredths));
    // What fell due while the program was not running, the outdated events
    // offered for deletion, and the table loaded.
    OpeningAsker asker(this);
    openEventFileAtStart(dueCheck_, presenter_, asker, ownerOf(this), [this] { return ending_; });
    if (ending_) return;
    if (AppSettings.minimizeAtStart == 1) {
        // Before the window is first shown, so it never appears: hidden where
        // a tray brings it back, otherwise mapped minimised.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            hiddenAtStart_ = true;
        else
            setWindowState(windowState() | Qt::WindowMinimized);
    }
    // Where other programs have a system menu, this window has a context menu.
    auto* randomSaver = new QAction(mnemonicText("~Random Screen-Saver"), this);
    connect(randomSaver, &QAction::triggered, this, [this] { command(IdRandomSaver); });
    addAction(randomSaver);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    if (AppSettings.listAtStart == 1) showComingEvents(this);
    if (ending_) return;
    // The first tick as the window opens: the title shows the time from the
    // start, the due check runs, and the period counts from here.
    startClock();
    tick();
    startActivityMonitor();
}

void MainWindow::setVisible(bool visible) {
    if (visible && hiddenAtStart_) {
        hiddenAtStart_ = false;
        return;
    }
    Dialog::setVisible(visible);
}

void MainWindow::tick() {
    assertMainThread();
    ClockTickInput in;
    in.alwaysOnTop = AppSettings.alwaysOnTop;
    in.clockInterval = AppSettings.clockInterval;
    in.language = AppSettings.language;
    in.runningPeriod = period_;
    in.saverState = SaverState.load();
    in.now = readClock();
    const ClockTick t = decideClockTick(in);
    if (t.raise) raise();
    if (t.restart) {
        period_ = t.period;
        clock_.start(t.timerMilliseconds);
    }
    if (t.setTitle) setTitle(QString::fromStdString(t.title));
    // The check may open an alert and wait in it. It runs from the event loop,
    // not inside this timer's slot, so the clock keeps ticking above the alert.
    const ClockReading now = in.now;
    QMetaObject::invokeMethod(
        this,
        [this, now] {
            if (!ending_) runDueCheck(dueCheck_, now, presenter_, ownerOf(this));
        },
        Qt::QueuedConnection);
}

// The language may have changed in the setup dialog. The title is the
// clock's, not the template's: it stays.
void MainWindow::activated(bool) {
    if (AppSettings.language == labelLanguage_) return;
    labelLanguage_ = AppSettings.language;
    const QString clockTitle = windowTitle();
    relabel(labelLanguage_);
    setTitle(clockTitle);
}

void MainWindow::leaveLoops(bool everyLoop) {
    clock_.stop();
    idle_.stop();
    ending_ = true;
    endSaverWithProgram();
    monitor_.stop();
    // End and the close request come from the main loop, which quit() ends.
    // A signal may come inside any modal loop, the opening's included, where
    // quit() would do nothing: exit() ends them all.
    if (everyLoop)
        QCoreApplication::exit(0);
    else
        QCoreApplication::quit();
    dismiss(1);
}

void MainWindow::storeAndWriteSettings() {
    // A window not shown yet has no frame of its own to measure: it keeps
    // the place it was given.
    if (shownOnce_) storeWindowPos(this, AppSettings.mainWindowPos);
    writeSettings(ownerOf(this));
}

void MainWindow::end() {
    if (ending_) return;
    if (settingsKnown_) storeAndWriteSettings();
    leaveLoops(true);
}

void MainWindow::command(int id) {
    switch (id) {
    case IdMainInfoSetup:
        runAboutDialog(this);
        // The setup may have changed what the monitor reads.
        monitor_.settingsChanged();
        break;
    case IdMainDates: runEventList(this); break;
    case IdMainCalendar: runCalendar(this); break;
    case IdMainHelp: showHelpPage(gettingStartedPage(AppSettings.language)); break;
    case IdMainEnd:
        storeAndWriteSettings();
        leaveLoops(false);
        break;
    case IdRandomSaver:
        // From the event loop, once the menu has gone.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!ending_) runRandomSaver(this);
            },
            Qt::QueuedConnection);
        break;
    default:
        if (id > SaverCommandBase && id <= SaverCommandBase + SaverCount)
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (!ending_) runSaverCommand(id, this);
                },
                Qt::QueuedConnection);
        break;
    }
}

void MainWindow::closeRequest() {
    // Closing from the title bar or the task list keeps the position read at
    // opening: only End stores where the window is. The window goes away as
    // after End, before any list at exit.
    if (ending_) return;
    clock_.stop();
    writeSettings(ownerOf(this));
    leaveLoops(false);
}

void MainWindow::moveEvent(QMoveEvent* e) {
    Dialog::moveEvent(e);
    if (shownOnce_) storeWindowPos(this, lastPlace_);
}

void MainWindow::showEvent(QShowEvent* e) {
    Dialog::showEvent(e);
    shownOnce_ = true;
    storeWindowPos(this, lastPlace_);
}

}  // namespace quillo
