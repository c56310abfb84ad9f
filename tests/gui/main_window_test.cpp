// The clock window offscreen: its title, its timer and its two ways to close.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/alert_dialog.h"
#include "app/desktop_integration.h"
#include "app/main_window.h"
#include "core/calendar.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "dialogs/about_dialog.h"
#include "platform/help.h"
#include "platform/screen.h"
#include "resources/help_table.h"
#include "resources/templates.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using guitest::writeEvents;

namespace {

// The time the window under test reads. A case moves time by assigning here, even while a dialog
// is open.
ClockReading FakeNow;

ClockReading at(int day, int month, int year, int hour, int minute, int second) {
    return clockReadingAt(day, month, year, hour, minute, second);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each case, and skips the case if a check in here fails. The cases
    // share global settings and one directory, so they rely on this for a known start.
    void init() {
        QVERIFY(dir_.isValid());
        guitest::startAfresh(dir_.path());
        AppSettings.listAtStart = 0;
        FakeNow = at(12, 5, 1998, 14, 30, 5);
        // The lambda copies the global at each call, so a later assignment to FakeNow shows at the
        // next reading.
        setClock([] { return FakeNow; });
        readScreenFacts();
    }

    // Runs after failed cases too, so a poll left waiting by one case cannot answer a dialog of
    // the next.
    void cleanup() { guitest::cancelPendingPolls(); }

    void clockPeriodStaysWithinOneAndFiftyEightSeconds() {
        // Pairs of setting and resulting period in seconds: 0 is raised to 1, 59 and 65535 are
        // lowered to 58, and values between stay as they are.
        const int cases[][2] = {{1, 1}, {58, 58}, {10, 10}, {0, 1}, {59, 58}, {60, 58}, {65535, 58}};
        for (const auto& c : cases) QCOMPARE(clockPeriodFor(c[0]), c[1]);
    }

    void titleFollowsLanguageAndPeriod() {
        MainWindow window;
        window.open();
        // Qt's default coarse timer may be off by 5 percent. At 58 s that is 2.9 s, so ticks could
        // lie 60.9 s apart and step over a whole minute.
        QCOMPARE(window.clockTimer().timerType(), Qt::PreciseTimer);
        QCOMPARE(window.clockTimer().interval(), 1000);
        window.tick();
        QCOMPARE(window.windowTitle(), QString("Dienstag, 12.05.1998 - 14:30:05"));

        // A changed setting takes effect at the next tick; the setting itself stays.
        AppSettings.clockInterval = 58;
        AppSettings.language = 1;
        // No event loop runs between these lines, so this direct call is what applies the new
        // period and language. At 58 s the title drops the seconds, though FakeNow still has 5.
        window.tick();
        QCOMPARE(window.clockTimer().interval(), 58000);
        QCOMPARE(window.windowTitle(), QString("Tuesday, 12.05.1998 - 14:30"));
        AppSettings.clockInterval = 0;
        window.tick();
        QCOMPARE(window.clockTimer().interval(), 1000);
        QCOMPARE(AppSettings.clockInterval, 0);
        window.dismiss(1);
    }

    void buttonsAreRelabelledOnActivation() {
        MainWindow window;
        window.open();
        AppSettings.language = 1;
        // The language changed after opening, so the buttons still carry their German labels until
        // the activation reaches the window.
        QApplication::setActiveWindow(&window);
        // The activation arrives through the event loop, hence the wait. The four plain compares
        // below rely on the buttons being relabelled together.
        QTRY_COMPARE(qobject_cast<QPushButton*>(window.item(IdMainDates))->text(), QString("&Dates"));
        QCOMPARE(qobject_cast<QPushButton*>(window.item(IdMainCalendar))->text(), QString("&Calendar"));
        QCOMPARE(qobject_cast<QPushButton*>(window.item(IdMainInfoSetup))->text(), QString("&Info/Setup"));
        QCOMPARE(qobject_cast<QPushButton*>(window.item(IdMainHelp))->text(), QString("&Help"));
        QCOMPARE(qobject_cast<QPushButton*>(window.item(IdMainEnd))->text(), QString("&End"));
        window.dismiss(1);
    }

    // The record is due at FakeNow's minute, so the window's own tick raises the alert. Its modal
    // loop must keep serving both the clock timer and the watch timer, or the title never reaches
    // second 30 and the wait runs out.
    void theClockGoesOnWhileAnAlertIsOpen() {
        EventRecord dentist;
        setRecordText(dentist, "Zahnarzt");
        dentist.day = 12;
        dentist.month = 5;
        dentist.year = 1998;
        dentist.hour = 14;
        dentist.minute = 30;
        writeEvents({dentist});

        MainWindow window;
        window.open();
        QString titleUnderAlert;
        bool alertSeen = false;
        // Declared after the window and the results its handler refers to, so it is destroyed
        // before them, also when a check returns early.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* alert = dynamic_cast<EventAlertDialog*>(QApplication::activeModalWidget());
            if (alert == nullptr) return;
            alertSeen = true;
            // The clock timer fires inside the alert's own loop.
            FakeNow.second = 30;
            // The click waits for the pass that finds the new second in the title, so the alert
            // closes only once the clock has moved under it.
            if (window.windowTitle().endsWith("14:30:30")) {
                titleUnderAlert = window.windowTitle();
                QTest::mouseClick(qobject_cast<QPushButton*>(alert->item(DidOk)), Qt::LeftButton);
            }
        });
        watch.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(!titleUnderAlert.isEmpty(), 5000);
        QVERIFY(alertSeen);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // The alert was stamped and saved: it does not come again.
        QCOMPARE(EventTable.at(0).lastDay, 12);
        window.dismiss(1);
    }

    void onlyEndStoresThePosition() {
        {
            MainWindow window;
            window.open();
            moveFrameTo(&window, 40, 50);
            // End stores where the frame stands now, 40, 50. The window's scope closes before the
            // file is read.
            QTest::mouseClick(qobject_cast<QPushButton*>(window.item(IdMainEnd)), Qt::LeftButton);
        }
        const Settings afterEnd = guitest::readSettingsFile();
        QCOMPARE(afterEnd.mainWindowPos.x, 40);
        QCOMPARE(afterEnd.mainWindowPos.y, 50);

        {
            MainWindow window;
            window.open();  // reads the settings and goes back to 40, 50
            QTRY_COMPARE(frameX(&window), 40);
            moveFrameTo(&window, 200, 100);
            // Without the removal, the file left by End would satisfy the checks below even if
            // this close wrote nothing.
            QFile::remove(SettingsFileName);
            // The title bar's close: the clock stops and the settings are
            // written with the place read at opening.
            QVERIFY(window.clockTimer().isActive());
            QVERIFY(!guitest::closeFromWindowManager(&window));
            QVERIFY(!window.clockTimer().isActive());
            window.dismiss(1);
        }
        QVERIFY(QFile::exists(SettingsFileName));
        const Settings afterClose = guitest::readSettingsFile();
        QCOMPARE(afterClose.mainWindowPos.x, 40);
        QCOMPARE(afterClose.mainWindowPos.y, 50);
    }

    void theFirstTickComesAsTheWindowOpens() {
        AppSettings.clockInterval = 58;
        writeEvents({guitest::makeEvent("Zahnarzt", 12, 5, 1998, 14, 30)});
        // Opening reads the settings file, so the 58 has to be there as well as in memory.
        guitest::writeSettingsFile(AppSettings);
        bool alerted = false;
        // Registered before the window opens, because the alert runs its own loop and needs its
        // answer arranged beforehand.
        guitest::onModal<EventAlertDialog>([&](EventAlertDialog& alert) {
            alerted = true;
            guitest::click(alert, DidOk);
        });
        MainWindow window;
        window.open();
        QCOMPARE(window.windowTitle(), QString("Dienstag, 12.05.1998 - 14:30"));
        // The due check of that tick, not one 58 s later.
        QTRY_VERIFY_WITH_TIMEOUT(alerted, 3000);
        QCOMPARE(window.clockTimer().interval(), 58000);
        window.dismiss(1);
    }

    void aCloseRequestTakesTheWindowAway() {
        MainWindow window;
        window.open();
        // Makes the later check for a hidden window meaningful.
        QVERIFY(window.isVisible());
        // Ignored as a close, answered as an end: gone before any list at exit.
        QVERIFY(!guitest::closeFromWindowManager(&window));
        QVERIFY(!window.isVisible());
        QVERIFY(!window.clockTimer().isActive());
        QVERIFY(guitest::readSettingsFile().clockInterval == AppSettings.clockInterval);
        QVERIFY(QFile::exists(SettingsFileName));
    }

    // The tray icon's menu holds the window's commands, under the labels of
    // its buttons, in the order of the buttons, then the saver and the login
    // switch; Info/Setup and Help do what their buttons do.
    void theTrayMenuHoldsTheWindowsCommands() {
        // The path needs QUILLO_SOURCE_DIR; unset, it would start at /resources.
        QVERIFY(openHelp(qEnvironmentVariable("QUILLO_SOURCE_DIR") + "/resources/Quillo!.hlp"));
        MainWindow window;
        window.open();
        // Declared after the window it is given, so it goes first.
        DesktopIntegration desktop(window, QIcon());
        QMenu* menu = desktop.tray().contextMenu();
        QVERIFY(menu != nullptr);
        // The menu is never popped up here, so the signal is sent by hand. The labels follow a
        // language change through it, as the second comparison shows.
        const auto entries = [&] {
            emit menu->aboutToShow();
            QStringList texts;
            for (const QAction* a : menu->actions())
                if (!a->isSeparator()) texts << a->text();
            return texts;
        };
        QCOMPARE(entries(), QStringList({"&Termine", "&Kalender", "&Info/Setup", "&Hilfe", "&Random Screen-Saver",
                                         "Beim Anmelden starten", "&Ende"}));
        AppSettings.language = 1;
        QCOMPARE(entries(), QStringList({"&Dates", "&Calendar", "&Info/Setup", "&Help", "&Random Screen-Saver",
                                         "Start at login", "&End"}));

        // Searches by the current label, so it finds the English texts only after the entries()
        // call above has refreshed them. Gives null if no label matches.
        const auto entry = [&](const QString& text) -> QAction* {
            for (QAction* a : menu->actions())
                if (a->text() == text) return a;
            return nullptr;
        };
        QVERIFY(entry("&Help") != nullptr);
        entry("&Help")->trigger();
        QTRY_VERIFY(helpViewer() != nullptr && helpViewer()->isVisible());
        QCOMPARE(helpViewer()->currentPage(), gettingStartedPage(1));
        helpViewer()->close();

        bool aboutSeen = false;
        // The handler has to stand ready before the trigger, since the dialog is modal.
        guitest::onModal<AboutDialog>([&](AboutDialog& about) {
            aboutSeen = true;
            guitest::click(about, DidOk);
        });
        entry("&Info/Setup")->trigger();
        QTRY_VERIFY(aboutSeen);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        window.dismiss(1);
        closeHelp();
    }

private:
    // Lives as long as the test object and is shared by the cases; its files are removed with it.
    QTemporaryDir dir_;
};

// Creates the QApplication and runs the private slots in the order they are declared. The moc
// include is needed because the Q_OBJECT class sits in a source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
