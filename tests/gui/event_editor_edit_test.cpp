// The event editor in edit mode offscreen, driven by clicks and keys: the
// record it writes back, the date parts a kind of event does not use, closing
// at once when its record has gone, and the alert's Move/edit.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/alert_dialog.h"
#include "core/calendar.h"
#include "core/event_table.h"
#include "dialogs/event_editor.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "resources/templates_events.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

// Tuesday, 12 May 1998, 14:30.
ClockReading now() { return clockReadingAt(12, 5, 1998, 14, 30); }

}  // namespace

// Runs the event editor against a real event file in a temporary directory and compares what it
// shows with what it leaves in the file and in the shared state. Each test writes the file, picks
// a record through CurrentIndex or the alert's index, and works the modal dialog from a callback
// queued before the dialog blocks. The alert tests also load EventTable after writing the file,
// since Move/edit is judged by the table too. Shown messages are recorded and compared as text.
class EventEditorEditTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // The fixed clock makes 12 May 1998 "today", the date the tests expect wherever a record
        // leaves date parts unused.
        startWindowTest(dir_.path(), [] { return now(); }, messages_);
    }
    // QTest calls this after a failed test as well, so a check that returns early still gets its
    // window test ended.
    void cleanup() { endWindowTest(); }

    void editModeWritesTheIndexItWasOpenedFor() {
        EventRecord edited = makeEvent("alt", 3, 7, 2003, 8, 15);
        edited.warnDayBefore = 1;
        edited.lastDay = 2;
        edited.lastMonth = 7;
        edited.lastYear = 2003;
        // Distinct non-zero bytes, so the comparison of the whole file notices if the editor drops
        // or reorders the reserved fields.
        edited.reserved1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        edited.reserved2 = {0xAA, 0x55};
        const EventRecord first = makeEvent("eins", 1, 1, 2001);
        const EventRecord third = makeEvent("drei", 3, 3, 2003);
        writeEvents({first, edited, third});
        // The middle record: a write to the wrong place would damage a neighbour, and the file
        // comparison covers both.
        CurrentIndex = 1;
        EventEditDialog editor(EditMode::Edit, nullptr);
        // A failed check in this callback leaves only the callback; onModal then dismisses the
        // dialog and the test function carries on below.
        runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Quillo! - Termin editieren"));
            QCOMPARE(d.spinValue(IdEditDay), 3);
            QCOMPARE(d.spinValue(IdEditMonth), 7);
            QCOMPARE(d.spinValue(IdEditYear), 2003);
            QCOMPARE(d.spinValue(IdEditHour), 8);
            QCOMPARE(d.spinValue(IdEditMinute), 15);
            QCOMPARE(d.itemText(IdEditText), QString("alt"));
            QVERIFY(d.isChecked(IdEditWarnDayBefore));
            QVERIFY(!d.isChecked(IdEditSound));
            QCOMPARE(labelOf(d, IdEditLastShown), QString("02.07.2003"));
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Donnerstag"));
            // The editor has to remember the index it was opened with. If it used the shared one
            // at OK, "eins" would be overwritten and the record at 1 left as it was.
            CurrentIndex = 0;  // as a due check in between does
            typeInto(d, IdEditText, "neu");
            // Day buttons count from IdEditDayButtons, so +4 picks day 4 and moves the event from
            // 3 to 4 July.
            click(d, IdEditDayButtons + 4);
            click(d, DidOk);
        });
        EventRecord expected = edited;
        setRecordText(expected, "neu");
        expected.day = 4;
        expected.lastDay = expected.lastMonth = expected.lastYear = 0;  // counts as never shown
        QVERIFY(eventFileBytes() == bytesOf({first, expected, third}));
        // The shared index points at the edited record again, although it was 0 when OK was
        // pressed.
        QCOMPARE(CurrentIndex, 1);
        QCOMPARE(editor.leftRecord(), expected);
    }

    // A monthly record stores 0 for month and year, a weekly one 0 for the day too. The editor
    // fills these zeros from the clock: 15/0/0 shows as 15/5/1998 and 0/0/0 as 12/5/1998. OK must
    // turn them back into zeros, so the file stays byte for byte the same.
    void unusedDatePartsShowTodayAndOkClearsThemAgain() {
        EventRecord monthly = makeEvent("Miete", 15, 0, 0, 8, 0);
        monthly.everyMonth = 1;
        EventRecord weekly = makeEvent("Sport", 0, 0, 0, 18, 0);
        weekly.onWednesday = 1;
        writeEvents({monthly, weekly});

        CurrentIndex = 0;
        QVERIFY(editAndOk(EditMode::Edit, [](EventEditDialog& d) {
            QCOMPARE(d.spinValue(IdEditDay), 15);
            QCOMPARE(d.spinValue(IdEditMonth), 5);
            QCOMPARE(d.spinValue(IdEditYear), 1998);
            QVERIFY(!d.isItemEnabled(IdEditMonth));
            QVERIFY(!d.isItemEnabled(IdEditYear));
        }));
        CurrentIndex = 1;
        QVERIFY(editAndOk(EditMode::Edit, [](EventEditDialog& d) {
            QCOMPARE(d.spinValue(IdEditDay), 12);
            QCOMPARE(d.spinValue(IdEditMonth), 5);
            QCOMPARE(d.spinValue(IdEditYear), 1998);
            // A weekly event has no single date to name a weekday for; the label then holds one
            // space, not an empty string.
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString(" "));
        }));
        QVERIFY(eventFileBytes() == bytesOf({monthly, weekly}));

        // Taken away, the recurrence leaves today's date to start from.
        QVERIFY(editAndOk(EditMode::Edit, [](EventEditDialog& d) {
            // Works on the weekly record, as CurrentIndex is still 1. The click clears its only
            // weekday, which turns it into a dated event.
            click(d, IdEditWednesday);
            QVERIFY(d.isItemEnabled(IdEditDay));
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Dienstag"));
        }));
        QVERIFY(eventFileBytes() == bytesOf({monthly, makeEvent("Sport", 12, 5, 1998, 18, 0)}));
    }

    void editModeClosesAtOnceWithoutItsRecord() {
        struct Row {
            const char* shows;
            bool file;
            int index;
            std::vector<std::string> messages;
            // A marked record still counts as had, because it is there in the file; a bad index or
            // a missing file does not.
            bool hadRecord;
        };
        EventRecord marked = makeEvent("weg", 1, 1, 2001);
        marked.deleted = 1;
        const Row rows[] = {
            {"index past the end", true, 2, {"FEHLER: Termin existiert nicht!"}, false},
            {"index -1", true, -1, {"FEHLER: Termin existiert nicht!"}, false},
            {"a marked record, silently", true, 1, {}, true},
            {"no event file", false, 0, {}, false},
        };
        for (const Row& row : rows) {
            // Without this, the row with no event file would find the one written by the row
            // before.
            QFile::remove(EventFileName);
            if (row.file) writeEvents({makeEvent("da", 1, 1, 2001), marked});
            messages_.shown.clear();
            CurrentIndex = row.index;
            EventEditDialog editor(EditMode::Edit, nullptr);
            bool shown = false;
            QPointer<EventEditDialog> guard(&editor);
            // Detects an editor that opens after all, and closes it so that run() cannot block. It
            // dismisses with 1, the result expected anyway, so the failure is reported through
            // `shown` with the name of the row.
            QTimer::singleShot(0, [&shown, guard] {
                if (guard && guard->isVisible()) {
                    shown = true;
                    guard->dismiss(1);
                }
            });
            QCOMPARE(editor.run(), 1);
            // If run() returned without entering an event loop, the timer is still queued; it
            // fires here, before `shown` is checked.
            QCoreApplication::processEvents();
            QVERIFY2(!shown, row.shows);
            QVERIFY2(messages_.texts() == row.messages, row.shows);
            QVERIFY2(editor.hadRecord() == row.hadRecord, row.shows);
        }
    }

    // An alert made with no main window behind it: Move/edit still opens the
    // editor on the alert's record.
    void moveEditWithoutAMainWindowOpensTheEditor() {
        writeEvents({makeEvent("eins", 1, 1, 2001), makeEvent("Zahnarzt", 12, 5, 1998, 14, 30)});
        loadEvents(nullptr);
        AlertInfo info;
        info.text = "Zahnarzt";
        info.index = 1;
        EventAlertDialog alert(info, nullptr);
        QString edited;
        // Queued before the alert runs. The poll passes over the alert, which is not an
        // EventEditDialog, and waits for the editor. Should none open, `edited` stays empty and
        // the comparison fails.
        onModal<EventEditDialog>([&edited](EventEditDialog& editor) {
            edited = editor.itemText(IdEditText);
            click(editor, DidCancel);
        });
        runWith<EventAlertDialog>(alert, [](EventAlertDialog& a) { click(a, IdAlertMoveEdit); });
        QCOMPARE(edited, QString("Zahnarzt"));
    }

    void moveEditFromTheAlert_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK stores the edit") << DidOk;
        QTest::newRow("Cancel brings back the file's record") << DidCancel;
    }
    void moveEditFromTheAlert() {
        QFETCH(int, answer);
        const EventRecord first = makeEvent("eins", 1, 1, 2001);
        const EventRecord due = makeEvent("Zahnarzt", 12, 5, 1998, 14, 30);
        writeEvents({first, due});
        loadEvents(nullptr);
        // The stamp exists only in the table; the file still has zeros there.
        EventTable[1].lastDay = 12;  // stamped by the due check before the alert
        EventTable[1].lastMonth = 5;
        EventTable[1].lastYear = 1998;

        AlertInfo info;
        info.day = 12;
        info.month = 5;
        info.year = 1998;
        info.hour = 14;
        info.minute = 30;
        info.text = "Zahnarzt";
        info.index = 1;
        CurrentIndex = 0;
        EventAlertDialog alert(info, nullptr);
        onModal<EventEditDialog>([answer](EventEditDialog& editor) {
            QCOMPARE(editor.itemText(IdEditText), QString("Zahnarzt"));
            // Neither answer may let this record reach the table or the file: the editor has to
            // work on its own copy.
            CurrentEvent = makeEvent("fremd", 9, 9, 2009);  // as an editor of a later alert leaves it
            typeInto(editor, IdEditHour, "16");
            click(editor, answer);
        });
        runWith<EventAlertDialog>(alert, [](EventAlertDialog& a) { click(a, IdAlertMoveEdit); });
        QVERIFY(!alert.isVisible());

        // Starts from the record without the stamp. OK gives 16:30 and Cancel 14:30, and in both
        // cases the last-shown date in the table is back to zero.
        EventRecord expected = due;
        if (answer == DidOk) expected.hour = 16;
        QCOMPARE(EventTable.size(), std::size_t{2});
        QCOMPARE(EventTable[1], expected);
        QCOMPARE(EventTable[0], first);
        QVERIFY(eventFileBytes() == bytesOf({first, expected}));
    }

    // Index 2 is valid in the loaded table of three but past the end of the file, which is cut to
    // one record. The editor reports this and closes, and the alert must then leave the table
    // alone.
    void moveEditLeavesTheTableWhenTheEditorHasNoRecord() {
        writeEvents({makeEvent("eins", 1, 1, 2001), makeEvent("zwei", 2, 2, 2002), makeEvent("drei", 3, 3, 2003)});
        loadEvents(nullptr);
        const std::vector<EventRecord> table = EventTable;
        writeEvents({makeEvent("eins", 1, 1, 2001)});  // the file lost records meanwhile
        // A recognisable wrong record: copying CurrentEvent into the table after the failed edit
        // would put "anderes" in place of "drei".
        CurrentEvent = makeEvent("anderes", 9, 9, 2009);

        AlertInfo info;
        info.text = "drei";
        info.index = 2;
        EventAlertDialog alert(info, nullptr);
        runWith<EventAlertDialog>(alert, [](EventAlertDialog& a) { click(a, IdAlertMoveEdit); });
        QVERIFY(!alert.isVisible());
        QCOMPARE(messages_.texts(), std::vector<std::string>{"FEHLER: Termin existiert nicht!"});
        QVERIFY(EventTable == table);
    }

private:
    // One directory serves all tests and is deleted with the test object.
    QTemporaryDir dir_;
    Recorder messages_;
};

QTEST_MAIN(EventEditorEditTest)
#include "event_editor_edit_test.moc"
