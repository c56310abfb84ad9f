// The day overview offscreen, driven by clicks and keys: its heading and
// lines in file order, the line's index as the record acted on, the
// actions that close it and store its place, and an alert's change
// showing in the open overview.
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/calendar.h"
#include "core/due_check.h"
#include "core/event_table.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/day_overview.h"
#include "dialogs/event_editor.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "resources/templates_calendar.h"
#include "resources/templates_events.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

// Read by the window code through the function given to startWindowTest, and passed directly to
// runDueCheck in the alert test, so both see the same moment.
ClockReading today = clockReadingAt(12, 5, 2001, 14, 30);

// The qualified name is required: inside this namespace the one-argument function hides the helper
// of the same name. The tests below see both, told apart by the number of arguments.
QStringList linesOf(Dialog& d) { return guitest::linesOf(d, IdDayLines); }

void clickLine(Dialog& d, int index) { guitest::clickLine(d, IdDayLines, index); }

// The overview takes its day from the global ChosenDate and not from an argument, so the date is
// set before the dialog is built. `act` runs while it is open.
void runOverviewOf(int day, int month, int year, const std::function<void(DayOverviewDialog&)>& act) {
    ChosenDate = {static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year)};
    DayOverviewDialog overview(nullptr);
    runThenOk<DayOverviewDialog>(overview, act);
}

}  // namespace

// Each test writes an event file, opens the overview of one day and acts on it, then checks what
// remains in the file, the settings and the shared variables. What the tests guard above all is
// the difference between a line's row in the list and its record's index in the file.
class DayOverviewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row, so that changes to the clock, settings and event file made by one
    // row start from the same setting in the next.
    void init() {
        QVERIFY(dir_.isValid());
        today = clockReadingAt(12, 5, 2001, 14, 30);
        startWindowTest(dir_.path(), [] { return today; }, messages_);
    }
    void cleanup() { endWindowTest(); }

    void overviewListsTheEventsOfTheDayInFileOrder_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("buttons");  // New, Edit, Delete, OK
        // The button texts follow the order in which the test reads them: New, Edit, Delete, OK.
        QTest::newRow("German") << 0 << "Quillo! - Tagesübersicht" << "Termine am Donnerstag, 17.05.2001:"
                                << QStringList{"&Neu", "&Ändern", "&Löschen", "&Ok"};
        QTest::newRow("English") << 1 << "Quillo! - Overview of a day" << "Dates on Thursday, 17.05.2001:"
                                 << QStringList{"&New", "&Edit", "&Delete", "&Ok"};
    }
    void overviewListsTheEventsOfTheDayInFileOrder() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QStringList, buttons);
        AppSettings.language = static_cast<std::uint16_t>(language);
        EventRecord thursdays = makeEvent("Chor", 0, 0, 0, 19, 45);
        // 17.05.2001 is a Thursday, so this weekly event belongs to the day although its date
        // parts are all 0.
        thursdays.onThursday = 1;
        // Seven records, numbered 0 to 6. Record 1 falls on another day and record 3 is marked, so
        // neither gets a line. The text is stored in code page 850, where byte 0x81 is the ü that
        // the expected line shows.
        writeEvents({makeEvent("Zahnarzt M\x81ller", 17, 5, 2001, 14, 30), makeEvent("other day", 18, 5, 2001),
                     yearlyOn("Geburtstag", 17, 5, 9, 0), marked(makeEvent("gone", 17, 5, 2001)), monthlyOn("Miete", 17, 8, 5),
                     thursdays, wholeDay(makeEvent("Urlaub", 17, 5, 2001))});
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(d.itemText(IdDayHeading), heading);
            QCOMPARE(QStringList({d.itemText(IdDayNew), d.itemText(IdDayEdit), d.itemText(IdDayDelete),
                                  d.itemText(DidOk)}),
                     buttons);
            // The indexes 0, 2, 4, 5, 6 keep their gaps, as they are positions in the file and not
            // row numbers. The lines are not sorted by time: 14:30 stands before 09:00. Dashes
            // replace the parts of a date that a recurring event leaves open, and the time of a
            // whole-day event.
            QCOMPARE(linesOf(d), (QStringList{"(   0) 17.05.2001 14:30 Zahnarzt Müller",
                                              "(   2) 17.05.---- 09:00 Geburtstag", "(   4) 17.--.---- 08:05 Miete",
                                              "(   5) --.--.---- 19:45 Chor", "(   6) 17.05.2001 --:-- Urlaub"}));
        });
    }

    // As in the event list: the lines scroll sideways from the first fill,
    // as far as the longest goes, in the fixed-pitch font.
    void longLinesScrollSidewaysInTheFixedPitchFont() {
        // The longest text an event can hold, in a wide letter, so the line is certain to need
        // more room than the list has.
        const std::string longText(MaxTextLength, 'W');
        writeEvents({makeEvent("kurz", 17, 5, 2001, 9, 0), makeEvent(longText.c_str(), 17, 5, 2001, 10, 0),
                     wholeDay(makeEvent("Urlaub", 17, 5, 2001))});
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QAbstractItemView* list = listView(d, IdDayLines);
            QCOMPARE(list->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            QVERIFY(QFontInfo(list->font()).fixedPitch());
            const QFontMetrics metrics(list->font());
            QCOMPARE(metrics.horizontalAdvance(d.listItemText(IdDayLines, 0).left(24)),
                     metrics.horizontalAdvance(d.listItemText(IdDayLines, 2).left(24)));

            const int longest = metrics.horizontalAdvance(d.listItemText(IdDayLines, 1));
            QVERIFY(longest > list->viewport()->width());
            QScrollBar* bar = list->horizontalScrollBar();
            QVERIFY(bar->isVisible());
            // The farthest scroll position plus the visible width must reach the end of the
            // longest line, or its last letters could never be seen.
            QVERIFY(bar->maximum() + list->viewport()->width() >= longest);
        });
    }

    // An alert that deletes or moves an event while the overview is open:
    // the event's line goes at once, the chosen event stays chosen.
    void anAlertsChangeShowsInTheOpenOverview_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moved");
        // Answer 1 deletes the event. Answer 0 leaves it in the file, so in the second row it
        // disappears from the day only because its date was changed.
        QTest::newRow("deleted") << 1 << false;
        QTest::newRow("moved") << 0 << true;
    }
    void anAlertsChangeShowsInTheOpenOverview() {
        QFETCH(int, answer);
        QFETCH(bool, moved);
        // The first event is due at exactly the clock's time, 14:30. The one on another day pushes
        // "stays" to index 2 while it is only the second line of the overview.
        writeEvents({makeEvent("due", 12, 5, 2001, 14, 30), makeEvent("elsewhere", 1, 1, 2001),
                     makeEvent("stays", 12, 5, 2001, 18, 0)});
        runOverviewOf(12, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d).size(), 2);
            clickLine(d, 1);
            DueCheckState state;
            // Runs on the record while the alert is being answered. Moving it to the 20th takes it
            // out of the day shown.
            AnsweringPresenter presenter(answer, [&](EventRecord& r) {
                if (moved) r.day = 20;
            });
            runDueCheck(state, today, presenter, nullptr);
            // Waits for the line to go, as the list may be refilled only when events are
            // processed. The remaining line reads 2 in both rows, so a deletion does not renumber
            // the records at this point.
            QTRY_COMPARE(linesOf(d), QStringList{"(   2) 12.05.2001 18:00 stays"});
            QCOMPARE(d.listSelection(IdDayLines), 0);
        });
    }

    // The line of record 5 opens with "(   5)", and each way to the editor
    // edits record 5 of the file.
    void theIndexOfTheSelectedLineIsTheRecordActedOn_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Edit") << "edit";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double-click") << "double-click";
    }
    void theIndexOfTheSelectedLineIsTheRecordActedOn() {
        QFETCH(QString, way);
        std::vector<EventRecord> records;
        // Five events of another day take the indexes 0 to 4. The overview then has a single line
        // at row 0 that stands for record 5, so using the row as the index would edit the wrong
        // event.
        for (int i = 0; i < 5; ++i) records.push_back(makeEvent("elsewhere", 1, 1, 2001));
        records.push_back(makeEvent("five", 17, 5, 2001, 10, 0));
        writeEvents(records);
        QString edited;
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d), QStringList{"(   5) 17.05.2001 10:00 five"});
            onModal<EventEditDialog>([&](EventEditDialog& e) {
                // Taken before typing, to show which record the editor was opened with.
                edited = e.itemText(IdEditText);
                typeInto(e, IdEditText, "fünf");
                click(e, DidOk);
            });
            clickLine(d, 0);
            QAbstractItemView* list = listView(d, IdDayLines);
            if (way == "edit") click(d, IdDayEdit);
            // Keys go to the list itself, but mouse events to its viewport, which is the widget
            // that receives them in an item view.
            if (way == "enter") QTest::keyClick(list, Qt::Key_Return);
            if (way == "double-click") QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, lineCentre(d, IdDayLines, 0));
            // The overview closes whichever way the editor was reached.
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(edited, QString("five"));
        QCOMPARE(CurrentIndex, 5);
        // Still the line as it was when chosen, with the old text, although the record has been
        // changed since.
        QCOMPARE(QString(SharedText), QString("(   5) 17.05.2001 10:00 five"));
        const std::vector<EventRecord> after = readEvents();
        QCOMPARE(after.size(), std::size_t{6});
        QCOMPARE(std::string(recordText(after[5])), std::string("f\x81nf"));  // code page 850
        QCOMPARE(EventTable.size(), std::size_t{6});  // reloaded
    }

    // Every action closes the overview; OK, Edit and Delete store its place.
    void actionsCloseAndSomeStoreThePosition_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<int>("records");  // in the file afterwards
        // Enter and the Edit button both lead to the editor, yet only the button stores the
        // position. New does not store it either. The record counts follow from two events at the
        // start: New adds one, Delete takes one, and the editor is cancelled for Edit and Enter.
        QTest::newRow("OK") << "ok" << true << 2;
        QTest::newRow("New") << "new" << false << 3;
        QTest::newRow("Edit") << "edit" << true << 2;
        QTest::newRow("Delete") << "delete" << true << 1;
        QTest::newRow("Enter") << "enter" << false << 2;
    }
    void actionsCloseAndSomeStoreThePosition() {
        QFETCH(QString, action);
        QFETCH(bool, stores);
        QFETCH(int, records);
        Settings s;
        s.dayWindowPos.x = 5;
        s.dayWindowPos.y = 6;
        // Gives the file a known position, so that "not stored" can be told from "stored": 5, 6
        // must survive the actions that do not write it.
        writeSettingsFile(s);
        writeEvents({makeEvent("a", 17, 5, 2001), makeEvent("b", 17, 5, 2001)});
        int startX = -1;
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            startX = frameX(&d);
            // Neither a close request nor Escape ends the overview, so closing it later can only
            // be the work of the action under test.
            QVERIFY(!closeFromWindowManager(&d));
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            moveFrameTo(&d, 30, 40);
            // Serves New, Edit and Enter. For New the editor must start at the day of the
            // overview, 17.05.2001, and not at the clock's 12.05.2001.
            onModal<EventEditDialog>([&](EventEditDialog& e) {
                if (action == "new") {
                    QCOMPARE(e.spinValue(IdEditDay), 17);
                    QCOMPARE(e.spinValue(IdEditMonth), 5);
                    QCOMPARE(e.spinValue(IdEditYear), 2001);
                    typeInto(e, IdEditText, "c");
                    click(e, DidOk);
                } else {
                    click(e, DidCancel);
                }
            });
            if (action != "new") clickLine(d, 1);
            if (action == "ok") click(d, DidOk);
            if (action == "new") click(d, IdDayNew);
            if (action == "edit") click(d, IdDayEdit);
            if (action == "delete") click(d, IdDayDelete);
            if (action == "enter") QTest::keyClick(d.item(IdDayLines), Qt::Key_Return);
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(startX, 5);
        const Settings after = readSettingsFile();
        // The window was moved to 30, 40 in each row; the file has that place only where the
        // action stores it.
        QCOMPARE(after.dayWindowPos.x, stores ? 30 : 5);
        QCOMPARE(after.dayWindowPos.y, stores ? 40 : 6);
        QCOMPARE(readEvents().size(), static_cast<std::size_t>(records));
        // The second line was selected, so "b" is the one that went and "a" is left.
        if (action == "delete") QCOMPARE(std::string(recordText(readEvents()[0])), std::string("a"));
        // The preset that gives a new event its date must be cleared again after each action, or
        // it would leak into the next new event.
        QCOMPARE(NewEventDatePreset, 0u);
        QVERIFY(messages_.shown.empty());
    }

    void editAndDeleteWithoutASelectionSayNoneIsChosen_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << IdDayEdit << 0 << "FEHLER: Kein Termin angewählt!";
        QTest::newRow("delete, English") << IdDayDelete << 1 << "ERROR: No Date choosen!";
    }
    // Opens an overview with one event but selects no line, then tries the button and Enter.
    void editAndDeleteWithoutASelectionSayNoneIsChosen() {
        QFETCH(int, button);
        QFETCH(int, language);
        QFETCH(QString, message);
        AppSettings.language = static_cast<std::uint16_t>(language);
        writeEvents({makeEvent("a", 17, 5, 2001)});
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            click(d, button);
            QVERIFY(d.isVisible());
            d.item(IdDayLines)->setFocus();
            QTest::keyClick(d.item(IdDayLines), Qt::Key_Return);  // Enter without a line: nothing
            QVERIFY(d.isVisible());
        });
        // Exactly one message, which comes from the button; Enter on the list adds none.
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages_.shown[0].text), message);
        QCOMPARE(messages_.shown[0].button, MessageButton::Cancel);
        // Nothing was edited or deleted: the event is still in the file.
        QCOMPARE(readEvents().size(), std::size_t{1});
    }

    // An index of five digits pushes the time one place on; a whole-day
    // event still shows "--:--" there.
    void aFiveDigitIndexStillShowsTheWholeDaysDashes() {
        // 10001 records have the indexes 0 to 10000, so the last is the first one to need five
        // digits. Its line opens with "(10000)", seven characters instead of six.
        std::vector<EventRecord> records(10001, makeEvent("elsewhere", 1, 1, 2001));
        records[10000] = wholeDay(makeEvent("Urlaub", 17, 5, 2001));
        writeEvents(records);
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d), QStringList{"(10000) 17.05.2001 --:-- Urlaub"});
            // Registered before the click on Edit, which does not return until the editor has
            // closed. Cancelling is enough, as only the chosen index matters here.
            onModal<EventEditDialog>([&](EventEditDialog& e) { click(e, DidCancel); });
            clickLine(d, 0);
            click(d, IdDayEdit);
        });
        // All five digits of the index count: losing one would choose a record of another day.
        QCOMPARE(CurrentIndex, 10000);
    }

private:
    // Shared by all tests of the class and deleted together with the test object.
    QTemporaryDir dir_;
    Recorder messages_;
};

// Supplies main with a QApplication and runs the slots above; the .moc include below is needed for
// the Q_OBJECT class defined in this source file.
QTEST_MAIN(DayOverviewTest)
#include "day_overview_test.moc"
