// The alert, the outdated-event question and the coming-events list, driven
// offscreen by clicks and keys.
#include <QApplication>
#include <QLabel>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/alert_dialog.h"
#include "app/coming_events_dialog.h"
#include "app/main_window.h"
#include "app/old_event_dialog.h"
#include "core/calendar.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using guitest::runAtFirstTurn;
using guitest::textOf;

namespace {

// Runs each dialog in its modal loop and does the clicking and checking from inside, through a
// callback or a timer set up beforehand, since the opening call returns only when the dialog ends.
// The tests share global state: settings, clock, message port and the event file in the working
// directory, which init resets before each of them. The clock normally stands still at one minute;
// the test of stacked alerts swaps in one it can move.
ClockReading may12At1430() { return clockReadingAt(12, 5, 1998, 14, 30); }

// The clock of the tests that let the main window tick.
ClockReading TickingNow;

// The event falls on the very minute of the fixed clock, so the date line and the current line of
// a dialog show the same time.
AlertInfo dentist(AlertKind kind) {
    AlertInfo info;
    info.day = 12;
    info.month = 5;
    info.year = 1998;
    info.hour = 14;
    info.minute = 30;
    // The hex escape ends before the l, which is no hex digit.
    info.text = "Zahnarzt M\x81ller";  // code page 850: ü
    info.kind = kind;
    info.index = 0;
    return info;
}


}  // namespace

class AppDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The working directory is set before the event file is removed, as its name is relative. The
    // clock is set again each time because a test may have replaced it, and the recorder is
    // emptied because one object serves all tests.
    void init() {
        AppSettings = Settings{};
        setClock([] { return may12At1430(); });
        QVERIFY(dir_.isValid());
        QDir::setCurrent(dir_.path());
        QFile::remove("Quillo!.dat");
        EventTable.clear();
        setMessagePort(&messages_);
        messages_.shown.clear();
    }
    void cleanup() { setMessagePort(nullptr); }

    void alertShowsTheEventInGerman() {
        EventAlertDialog alert(dentist(AlertKind::Event), nullptr);
        runAtFirstTurn(alert, [&] {
            QCOMPARE(alert.windowTitle(), QString("Quillo! - Event"));
            QCOMPARE(textOf(alert, IdAlertDateLine), QString("Termin: 12.05.1998 - 14:30"));
            QCOMPARE(textOf(alert, IdAlertCurrentLine), QString("Aktuell: 12.05.1998 - 14:30"));
            QCOMPARE(textOf(alert, IdAlertText), QString("Zahnarzt Müller"));
            QCOMPARE(textOf(alert, IdAlertDelete), QString("Termin aus Datenbank &löschen"));
            QVERIFY(alert.item(IdAlertDelete)->isEnabled());
            alert.dismiss(1);
        });
    }

    // Kind 1 is the notice one hour ahead, kind 2 the one a day ahead; the test casts the numbers
    // to AlertKind.
    void noticesCannotDeleteAndAreTitledByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("deleteLabel");
        QTest::newRow("one hour, German") << 1 << 0 << "Quillo! - Vorankündigung (1 Stunde)" << "Termin aus Datenbank &löschen";
        QTest::newRow("one hour, English") << 1 << 1 << "Quillo! - Advance notice (1 hour)" << "Delete event";
        QTest::newRow("one day, English") << 2 << 1 << "Quillo! - Advance notice (1 day)" << "Delete event";
        QTest::newRow("one day, German") << 2 << 0 << "Quillo! - Vorankündigung (1 Tag)" << "Termin aus Datenbank &löschen";
    }
    void noticesCannotDeleteAndAreTitledByKind() {
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, deleteLabel);
        AppSettings.language = static_cast<std::uint16_t>(language);
        EventAlertDialog alert(dentist(static_cast<AlertKind>(kind)), nullptr);
        runAtFirstTurn(alert, [&] {
            QCOMPARE(alert.windowTitle(), title);
            QCOMPARE(textOf(alert, IdAlertDelete), deleteLabel);
            QVERIFY(!alert.item(IdAlertDelete)->isEnabled());
            // The English labels are padded to 8 characters each, Date: with three spaces and
            // Actual: with one, and the spaces are part of the expected text.
            if (language == 1) {
                QCOMPARE(textOf(alert, IdAlertDateLine), QString("Date:   12.05.1998 - 14:30"));
                QCOMPARE(textOf(alert, IdAlertCurrentLine), QString("Actual: 12.05.1998 - 14:30"));
                QCOMPARE(textOf(alert, IdAlertMoveEdit), QString("&Move/edit event"));
            }
            alert.dismiss(1);
        });
    }

    void alertEndsOnlyThroughItsButtons() {
        EventAlertDialog alert(dentist(AlertKind::Event), nullptr);
        runAtFirstTurn(alert, [&] {
            QVERIFY(guitest::staysOpenOnClose(&alert));
            QTest::keyClick(&alert, Qt::Key_Escape);
            QApplication::processEvents();
            QVERIFY(alert.isVisible());
            QTest::mouseClick(qobject_cast<QPushButton*>(alert.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(alert.deleteRequested(), 0u);  // OK keeps the event
    }

    // Whatever key comes first goes to OK: none answers Delete by accident.
    void alertOpensWithTheFocusOnOk() {
        EventAlertDialog alert(dentist(AlertKind::Event), nullptr);
        // Filled inside the loop and compared after it: a failed check inside would return before
        // the alert is ended.
        QWidget* focused = nullptr;
        runAtFirstTurn(alert, [&] {
            focused = alert.focusWidget();
            // Space presses the button that has the focus; were that Delete, deleteRequested would
            // tell. The dismissal below ends the alert if the key did not.
            if (focused != nullptr) QTest::keyClick(focused, Qt::Key_Space);
            QApplication::processEvents();
            if (alert.isVisible()) alert.dismiss(1);
        });
        QCOMPARE(focused, alert.item(DidOk));
        QCOMPARE(alert.deleteRequested(), 0u);
    }

    void presenterReturnsTheDeleteChoice() {
        QtAlertPresenter presenter(nullptr);
        // Queued before the alert is opened, since presentAlert returns only after the answer; the
        // timer fires inside the alert's loop.
        QTimer::singleShot(0, [] {
            auto* alert = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(alert);
            QTest::mouseClick(qobject_cast<QPushButton*>(alert->item(IdAlertDelete)), Qt::LeftButton);
        });
        QCOMPARE(presenter.presentAlert(dentist(AlertKind::Event)), 1);
    }

    // The 14:31 alert opens above the 14:30 one, from the main window's tick
    // inside the lower alert's loop. Each answer belongs to its own record.
    void stackedAlertsAnswerEachForItsOwnRecord() {
        guitest::startAfresh(dir_.path());
        guitest::writeEvents({guitest::makeEvent("Zahnarzt", 12, 5, 1998, 14, 30),
                              guitest::makeEvent("Friseur", 12, 5, 1998, 14, 31)});
        AppSettings.listAtStart = 0;
        // Five seconds into the minute of the first event, so its alert is due while the second
        // has to wait for the clock to move.
        TickingNow = clockReadingAt(12, 5, 1998, 14, 30, 5);
        // The lambda reads the global at every call, so an assignment to TickingNow moves the time
        // for the running window.
        setClock([] { return TickingNow; });
        readScreenFacts();

        MainWindow window;
        window.open();
        QStringList answered;
        // Looks every 20 ms at the active modal dialog. First that is Zahnarzt with nothing
        // answered, and the clock goes to 14:31. Then Friseur lies on top and is deleted. Zahnarzt
        // comes up again, now with one answer recorded, and gets OK.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* alert = dynamic_cast<EventAlertDialog*>(QApplication::activeModalWidget());
            if (alert == nullptr || !alert->isVisible()) return;
            const QString text = alert->itemText(IdAlertText);
            if (text == "Friseur") {
                answered << text;
                guitest::click(*alert, IdAlertDelete);
            } else if (answered.isEmpty()) {
                TickingNow = clockReadingAt(12, 5, 1998, 14, 31, 0);  // the next tick opens the upper alert
            } else if (!answered.contains(text)) {
                answered << text;
                guitest::click(*alert, DidOk);
            }
        });
        watch.start(20);
        // The wait is longer than the QTRY default of 5 seconds, because the second alert depends
        // on a tick of the main window.
        QTRY_COMPARE_WITH_TIMEOUT(answered, (QStringList{"Friseur", "Zahnarzt"}), 10000);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        watch.stop();
        window.dismiss(1);

        const std::vector<EventRecord> stored = guitest::readEvents();
        // A deleted event stays in the file as a flagged record, so both are still there, in the
        // order they were written.
        QCOMPARE(stored.size(), std::size_t{2});
        QCOMPARE(stored[0].deleted, 0u);  // OK keeps the 14:30 event
        QCOMPARE(stored[0].lastDay, 12);
        QCOMPARE(stored[1].deleted, 1u);
        QCOMPARE(PurgePending, 0u);  // the last answer given was OK
    }

    // Delete and delete all both end with 1; they differ only in the flag DeleteAllOutdated.
    void oldEventDialogAnswers_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<uint>("deleteAll");
        QTest::newRow("delete") << DidOk << 1 << 0u;
        QTest::newRow("keep") << DidCancel << 2 << 0u;
        QTest::newRow("delete all") << IdOldEventDeleteAll << 1 << 1u;
    }
    void oldEventDialogAnswers() {
        QFETCH(int, button);
        QFETCH(int, result);
        QFETCH(uint, deleteAll);
        // The flag is global and the delete-all row leaves it at 1, so each row starts by clearing
        // it.
        DeleteAllOutdated = 0;
        OldEventDialog dialog("11.05.1998 14.30 Zahnarzt", nullptr);
        const int answer = runAtFirstTurn(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QString("Quillo! - Alten Termin löschen?"));
            QCOMPARE(textOf(dialog, IdOldEventLine), QString("11.05.1998 14.30 Zahnarzt"));
            QCOMPARE(textOf(dialog, IdOldEventHeading), QString("Der folgende Termin ist veraltet:"));
            QVERIFY(guitest::staysOpenOnClose(&dialog));
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.item(button)), Qt::LeftButton);
        });
        QCOMPARE(answer, result);
        QCOMPARE(DeleteAllOutdated, deleteAll);
    }

    void oldEventDialogInEnglish() {
        AppSettings.language = 1;
        OldEventDialog dialog("11.05.1998 14.30 Zahnarzt", nullptr);
        const int answer = runAtFirstTurn(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QString("Quillo! - Old events"));
            QCOMPARE(textOf(dialog, IdOldEventLine), QString("11.05.1998 14.30 Zahnarzt"));
            QCOMPARE(textOf(dialog, IdOldEventHeading), QString("The following event is antiquated:"));
            QCOMPARE(textOf(dialog, DidCancel), QString("&Cancel"));
            QCOMPARE(textOf(dialog, IdOldEventDeleteAll), QString("Delete &all antiquated"));
            QCOMPARE(textOf(dialog, DidOk), QString("&Delete"));
            QTest::keyClick(&dialog, Qt::Key_Escape);  // the keyboard's cancel keeps the event
        });
        QCOMPARE(answer, 2);
    }

    // The fixed clock makes 12 May today. Of the three events the one on 14 May must be left out,
    // which gives two lines.
    void comingEventsListTodayAndTomorrow() {
        EventRecord today;
        setRecordText(today, "heute");
        today.day = 12;
        today.month = 5;
        today.year = 1998;
        today.hour = 14;
        today.minute = 30;
        EventRecord tomorrow = today;
        // The copy carries the text of today along, so it has to be set anew.
        setRecordText(tomorrow, "morgen");
        tomorrow.day = 13;
        // A whole-day event is listed with --:-- in place of its time.
        tomorrow.wholeDay = 1;
        tomorrow.hour = tomorrow.minute = 0;
        EventRecord later = today;
        later.day = 14;
        guitest::writeEvents({today, tomorrow, later});

        AppSettings.language = 1;
        // A QVERIFY that fails in the callback leaves only the callback; shown tells the test
        // whether the dialog was found at all.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = true;
            QCOMPARE(dialog->windowTitle(), QString("Quillo! - Coming dates"));
            QCOMPARE(dialog->listCount(IdComingList), 2);
            QCOMPARE(dialog->listItemText(IdComingList, 0), QString("12.05.1998 14:30 heute"));
            QCOMPARE(dialog->listItemText(IdComingList, 1), QString("13.05.1998 --:-- morgen"));
            QVERIFY(guitest::staysOpenOnClose(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QApplication::processEvents();
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog->item(DidOk)), Qt::LeftButton);
        });
        showComingEvents(nullptr);
        QVERIFY(shown);
    }

    // A double-click on a line leaves the list open; Enter there is OK.
    void comingEventsCloseOnOkAndEnterOnly() {
        EventRecord today;
        setRecordText(today, "heute");
        today.day = 12;
        today.month = 5;
        today.year = 1998;
        guitest::writeEvents({today});
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = true;
            auto* list = qobject_cast<QAbstractItemView*>(dialog->item(IdComingList));
            // Rows are drawn in the view's viewport, so the clicks go there, at the middle of the
            // first row, while Enter goes to the list itself.
            const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            // The outcomes are kept and checked last: a failed check returns from the callback,
            // and with the list still open showComingEvents would not return.
            const bool stayed = dialog->isVisible();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            const bool closedByEnter = !dialog->isVisible();
            if (dialog->isVisible()) QTest::mouseClick(qobject_cast<QPushButton*>(dialog->item(DidOk)), Qt::LeftButton);
            QVERIFY(stayed);
            QVERIFY(closedByEnter);
        });
        showComingEvents(nullptr);
        QVERIFY(shown);
    }

    // There are two ways of having nothing: a file without records ends quietly, a missing file is
    // reported through the message port.
    void comingEventsWithNothingToListDoNotStay() {
        QFile file("Quillo!.dat");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        showComingEvents(nullptr);  // returns without waiting for anyone
        QVERIFY(messages_.shown.empty());

        QFile::remove("Quillo!.dat");
        showComingEvents(nullptr);
        QCOMPARE(messages_.texts(), std::vector<std::string>{"FEHLER: 2!"});
    }

private:
    QTemporaryDir dir_;
    // init makes this the message port and cleanup takes it away again, so the port does not point
    // at it once the tests are over.
    guitest::Recorder messages_;
};

QTEST_MAIN(AppDialogsTest)
#include "app_dialogs_test.moc"
