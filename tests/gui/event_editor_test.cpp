// The event editor offscreen, driven by clicks and keys: every kind of event
// down to its bytes in "Quillo!.dat", the checks of OK, the enabling rules,
// the quick-set buttons, the text field, the start of a new event, the
// stored position, keys and the English texts.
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

// The refused characters the editor has signalled.
int Refused = 0;

// Takes the record by value, so `change` works on a copy and the finished record can be written as
// one expression inside a table row: makeEvent for 24.12. with year 0, then everyYear set to 1,
// gives the yearly event.
EventRecord with(EventRecord r, const std::function<void(EventRecord&)>& change) {
    change(r);
    return r;
}

// The controls the enabling rules switch.
constexpr int EnablingIds[] = {IdEditDay,        IdEditMonth,     IdEditYear,     IdEditHour,
                               IdEditMinute,     IdEditWarnHourBefore, IdEditEveryYear, IdEditEveryMonth,
                               IdEditMonday,     IdEditTuesday,   IdEditWednesday, IdEditThursday,
                               IdEditFriday,     IdEditSaturday,  IdEditSunday};

}  // namespace

// Works the editor as a user would and then compares what it left in the event and settings files.
// Each test runs the dialog modally with a function that drives the controls and must end it by
// OK, Cancel or a key. Most results are judged after the modal loop has returned, from the files
// and from the recorded messages. The fixed clock supplies the starting values of a new event, so
// the expected records depend on it. Tests share globals and one directory: init resets them once
// per test function or data row, and tests that loop over their own tables clean up between rows.
class EventEditorTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. An unusable directory ends it
    // here, before startWindowTest makes that path the current directory and removes files there.
    void init() {
        QVERIFY(dir_.isValid());
        // Counts refusals instead of signalling them. The counter is not reset here, so a test
        // that reads it has to set it to 0 just before the typing it wants to measure.
        RefusedCharacterSignal = [] { ++Refused; };
        startWindowTest(dir_.path(), [] { return now(); }, messages_);
    }
    // The message port points at a member of this object and must not stay registered after the
    // test; polls that never met their dialog are deleted so that they cannot act on a dialog of
    // the next test.
    void cleanup() { endWindowTest(); }

    // Compares the whole file with the encoding of exactly one expected record, so a wrong field,
    // a stray flag or a second record fails as well as a missing one.
    void createsOneEventOfEveryKind() {
        // `shows` names the row in a failure, `drive` works the controls before OK is pressed, and
        // `stored` is the complete record expected in the file.
        struct Row {
            const char* shows;
            Drive drive;
            EventRecord stored;
        };
        const Row rows[] = {
            {"one-time with a one-hour notice",
             [](EventEditDialog& d) {
                 // The day buttons have consecutive numbers, so the base plus 20 is the button for
                 // the 20th.
                 click(d, IdEditDayButtons + 20);
                 click(d, IdEditJun);
                 typeInto(d, IdEditYear, "2001");
                 typeInto(d, IdEditHour, "9");
                 typeInto(d, IdEditMinute, "5");
                 click(d, IdEditWarnHourBefore);
                 // Typed as Unicode but expected in code page 850, where ü is the single byte
                 // 0x81. The escape in the expected text ends before the "l" because that is no
                 // hexadecimal digit.
                 typeInto(d, IdEditText, "Zahnarzt Müller");
             },
             with(makeEvent("Zahnarzt M\x81ller", 20, 6, 2001, 9, 5),
                  [](EventRecord& r) { r.sound = r.warnHourBefore = 1; })},
            {"whole day with a one-day notice",
             [](EventEditDialog& d) {
                 // The editor opens at 14:30, yet the expected record has hour and minute 0: a
                 // whole-day event keeps no time.
                 click(d, IdEditWholeDay);
                 click(d, IdEditWarnDayBefore);
                 typeInto(d, IdEditText, "Urlaub");
             },
             with(makeEvent("Urlaub", 12, 5, 1998), [](EventRecord& r) { r.wholeDay = r.sound = r.warnDayBefore = 1; })},
            {"yearly without sound",
             [](EventEditDialog& d) {
                 // Ticked before the day and the month are set, which shows that both quick-set
                 // buttons still work for a yearly event. The year is stored as 0.
                 click(d, IdEditEveryYear);
                 click(d, IdEditDayButtons + 24);
                 click(d, IdEditDec);
                 // Sound is ticked in a new event, so this click turns it off; this is the row
                 // whose expected record leaves the sound flag clear.
                 click(d, IdEditSound);
                 typeInto(d, IdEditText, "Heiligabend");
             },
             with(makeEvent("Heiligabend", 24, 12, 0, 14, 30), [](EventRecord& r) { r.everyYear = 1; })},
            {"monthly on the 31st, starting a program",
             [](EventEditDialog& d) {
                 // A monthly event stores month and year as 0 and keeps the day, the 31st
                 // included, although some months are shorter.
                 click(d, IdEditEveryMonth);
                 click(d, IdEditDayButtons + 31);
                 click(d, IdEditStartProgram);
                 typeInto(d, IdEditText, "/usr/bin/true");
             },
             with(makeEvent("/usr/bin/true", 31, 0, 0, 14, 30),
                  [](EventRecord& r) { r.everyMonth = r.startProgram = r.sound = 1; })},
            {"weekly on Monday and Friday; the one-day notice goes silently",
             [](EventEditDialog& d) {
                 // A weekly event stores day, month and year as 0 and is defined by its weekday
                 // flags alone. The one-day notice ticked below is missing from the expected
                 // record, and no message may announce that.
                 click(d, IdEditMonday);
                 click(d, IdEditFriday);
                 click(d, IdEditWarnDayBefore);
                 typeInto(d, IdEditText, "Sport");
             },
             with(makeEvent("Sport", 0, 0, 0, 14, 30), [](EventRecord& r) { r.onMonday = r.onFriday = r.sound = 1; })},
        };
        for (const Row& row : rows) {
            // init does not run between the rows, so the record of the row before has to go;
            // otherwise the comparison with a single record could fail.
            QFile::remove(EventFileName);
            // A failed check leaves the whole function, so later rows do not run. If OK is
            // refused, editAndOk cancels the editor and gives false, and the modal loop still
            // ends.
            QVERIFY2(editAndOk(EditMode::New, row.drive), row.shows);
            QVERIFY2(eventFileBytes() == bytesOf({row.stored}), row.shows);
        }
        QVERIFY(messages_.shown.empty());
    }

    // Two outcomes of OK with a message are told apart: an impossible date keeps the editor open
    // and stores nothing, while an impossible notice is dropped and the event is stored without
    // it.
    void okChecksTheDateAndTheNotices() {
        // `stored` is left empty in rows where the editor stays open. Calling an empty
        // std::function throws, so `stays` has to be tested first.
        struct Row {
            const char* shows;
            int language;
            Drive drive;
            std::vector<std::string> messages;
            bool stays;
            std::function<bool(const EventRecord&)> stored;  // when it closes
        };
        const Row rows[] = {
            {"no 31st in April", 0,
             [](EventEditDialog& d) {
                 // The editor opens in May, where a 31st exists; only the change to April makes
                 // the date impossible. The November row sets the month first, so both orders are
                 // covered.
                 click(d, IdEditDayButtons + 31);
                 click(d, IdEditApr);
             },
             {"FEHLER: Es gibt im April keinen 31.!"}, true, {}},
            {"no 31st in November, English", 1,
             [](EventEditDialog& d) {
                 click(d, IdEditNov);
                 click(d, IdEditDayButtons + 31);
             },
             {"ERROR: There's no 31th in November!"}, true, {}},
            {"no 30th in February", 0,
             [](EventEditDialog& d) {
                 click(d, IdEditDayButtons + 30);
                 click(d, IdEditFeb);
             },
             {"FEHLER: Es gibt im Februar keinen 30.!"}, true, {}},
            {"the 29th of February in a common year", 0,
             [](EventEditDialog& d) {
                 // 1997 is no leap year, yet the row expects the date to be stored without a
                 // message. Together with the refused 30th above, this sets 29 as the limit for
                 // February.
                 click(d, IdEditDayButtons + 29);
                 click(d, IdEditFeb);
                 typeInto(d, IdEditYear, "1997");
             },
             {}, false, [](const EventRecord& r) { return r.day == 29 && r.month == 2 && r.year == 1997; }},
            {"the 31st of every month", 0,
             [](EventEditDialog& d) {
                 // The same 31st of April that is refused above passes here, because the monthly
                 // box makes the month irrelevant: it is stored as 0.
                 click(d, IdEditApr);
                 click(d, IdEditDayButtons + 31);
                 click(d, IdEditEveryMonth);
             },
             {}, false, [](const EventRecord& r) { return r.day == 31 && r.month == 0 && r.everyMonth == 1; }},
            {"no one-hour notice at 0:30: cleared, the rest stored", 0,
             [](EventEditDialog& d) {
                 // Only the hour is typed, the minute stays at 30 from the clock. One hour before
                 // 0:30 is 23:30 of the previous day, so the notice is cleared and the event kept.
                 typeInto(d, IdEditHour, "0");
                 click(d, IdEditWarnHourBefore);
             },
             {"FEHLER: Kann nicht eine Stunde vor 0:xx Uhr warnen!"}, false,
             [](const EventRecord& r) { return r.hour == 0 && r.minute == 30 && r.warnHourBefore == 0; }},
            {"no one-day notice on the 1st, English", 1,
             [](EventEditDialog& d) {
                 // The day before the 1st lies in another month, so the notice is cleared. The
                 // sound flag, still 1, shows that the other choices survive.
                 click(d, IdEditDayButtons + 1);
                 click(d, IdEditWarnDayBefore);
             },
             {"ERROR: Can't warn one day before the first of a month!"}, false,
             [](const EventRecord& r) { return r.day == 1 && r.warnDayBefore == 0 && r.sound == 1; }},
        };
        for (const Row& row : rows) {
            QFile::remove(EventFileName);
            // A leftover file would make the check for a written position pass by itself, and the
            // editor could read the previous row's language from it.
            QFile::remove(SettingsFileName);
            messages_.shown.clear();
            AppSettings = Settings{};
            AppSettings.language = static_cast<std::uint16_t>(row.language);
            EventEditDialog editor(EditMode::New, nullptr);
            bool stayed = false;
            bool positionWritten = false;
            // Does not use editAndOk, because the state between OK and Cancel matters: the
            // settings file is looked for before Cancel, so that a position written by Cancel
            // cannot be taken for one written by OK.
            runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
                row.drive(d);
                click(d, DidOk);
                stayed = d.isVisible();
                positionWritten = QFile::exists(SettingsFileName);
                if (stayed) click(d, DidCancel);
            });
            QVERIFY2(messages_.texts() == row.messages, row.shows);
            QVERIFY2(stayed == row.stays, row.shows);
            QVERIFY2(positionWritten, row.shows);  // before the checks
            const std::vector<EventRecord> stored = readEvents();
            if (row.stays) {
                // A refused OK must not even create the event file; readEvents alone could not
                // tell a missing file from an empty one.
                QVERIFY2(!QFile::exists(EventFileName), row.shows);
            } else {
                // The size is tested first, so the first element is not touched when nothing was
                // stored.
                QVERIFY2(stored.size() == 1 && row.stored(stored[0]), row.shows);
            }
        }
    }

    // Clicks the boxes of each row in order and then checks every control in EnablingIds, both
    // those that must be disabled and those that must not.
    void enablingFollowsTheBoxesTicked() {
        struct Row {
            const char* shows;
            std::vector<int> clicks;
            std::vector<int> disabled;  // of EnablingIds; the others are enabled
            QString weekday;
        };
        const std::vector<int> weekdays = {IdEditMonday,   IdEditTuesday, IdEditWednesday, IdEditThursday,
                                           IdEditFriday, IdEditSaturday, IdEditSunday};
        // Joins two lists; `a` is a copy, so the shared weekday list stays as it is. The year, the
        // monthly box and the seven weekdays give nine disabled controls for a yearly event.
        auto plus = [](std::vector<int> a, const std::vector<int>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        // Yearly, monthly and weekly exclude one another, while weekdays combine freely and whole
        // day is independent of all three. A repeating event shows a single space as its weekday,
        // not an empty text. To go from yearly to monthly the yearly box must first be unticked,
        // hence its two clicks in that row.
        const Row rows[] = {
            {"nothing ticked", {}, {}, "Dienstag"},
            {"whole day", {IdEditWholeDay}, {IdEditHour, IdEditMinute, IdEditWarnHourBefore}, "Dienstag"},
            {"every year", {IdEditEveryYear}, plus({IdEditYear, IdEditEveryMonth}, weekdays), " "},
            {"every month", {IdEditEveryMonth}, plus({IdEditMonth, IdEditYear, IdEditEveryYear}, weekdays), " "},
            {"one weekday",
             {IdEditMonday},
             {IdEditDay, IdEditMonth, IdEditYear, IdEditEveryYear, IdEditEveryMonth},
             " "},
            {"two weekdays together",
             {IdEditMonday, IdEditSunday},
             {IdEditDay, IdEditMonth, IdEditYear, IdEditEveryYear, IdEditEveryMonth},
             " "},
            {"whole day and weekly",
             {IdEditWholeDay, IdEditSaturday},
             {IdEditDay, IdEditMonth, IdEditYear, IdEditEveryYear, IdEditEveryMonth, IdEditHour, IdEditMinute,
              IdEditWarnHourBefore},
             " "},
            {"every month ticked and unticked again", {IdEditEveryMonth, IdEditEveryMonth}, {}, "Dienstag"},
            {"every year, then every month instead",
             {IdEditEveryYear, IdEditEveryYear, IdEditEveryMonth},
             plus({IdEditMonth, IdEditYear, IdEditEveryYear}, weekdays),
             " "},
            {"the last weekday unticked", {IdEditMonday, IdEditFriday, IdEditMonday, IdEditFriday}, {}, "Dienstag"},
        };
        for (const Row& row : rows) {
            EventEditDialog editor(EditMode::New, nullptr);
            // A failed check inside this function leaves only the function, not the test. The
            // editor is then still open, and onModal dismisses it because the test has failed; the
            // loop goes on with the next row.
            runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
                for (int id : row.clicks) {
                    QVERIFY2(d.isItemEnabled(id), row.shows);  // the user can reach every box clicked
                    click(d, id);
                }
                for (int id : EnablingIds) {
                    const bool expected = std::find(row.disabled.begin(), row.disabled.end(), id) == row.disabled.end();
                    // The message carries the control number, since the row's name alone would not
                    // tell which of the controls differs.
                    QVERIFY2(d.isItemEnabled(id) == expected,
                             qPrintable(QString("%1: control %2").arg(row.shows).arg(id)));
                }
                QVERIFY2(labelOf(d, IdEditWeekdayName) == row.weekday, row.shows);
                click(d, DidCancel);
            });
        }
    }

    void quickSetButtonsSetTheMonthAndTheDay() {
        EventEditDialog editor(EditMode::New, nullptr);
        runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
            const int months[] = {IdEditJan, IdEditFeb, IdEditMar, IdEditApr, IdEditMay, IdEditJun,
                                  IdEditJul, IdEditAug, IdEditSep, IdEditOct, IdEditNov, IdEditDec};
            const char* labels[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
            // Months count from 1 and the arrays from 0, hence m - 1: for m = 4 the button is
            // IdEditApr, its label "Apr" and the month field must read 4.
            for (int m = 1; m <= 12; ++m) {
                QCOMPARE(labelOf(d, months[m - 1]), QString::fromUtf8(labels[m - 1]));
                click(d, months[m - 1]);
                QCOMPARE(d.spinValue(IdEditMonth), m);
            }
            // The month loop has left December, so each day from 1 to 31 is a real date while the
            // buttons are tried.
            for (int day = 1; day <= 31; ++day) {
                QCOMPARE(labelOf(d, IdEditDayButtons + day), QString::number(day));
                click(d, IdEditDayButtons + day);
                QCOMPARE(d.spinValue(IdEditDay), day);
            }
            // Nothing else changes, and the weekday label follows: 12.04.1998 was a Sunday.
            click(d, IdEditDayButtons + 12);
            click(d, IdEditApr);
            QCOMPARE(d.spinValue(IdEditYear), 1998);
            QCOMPARE(d.spinValue(IdEditHour), 14);
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Sonntag"));
            // The buttons are passed over by Tab.
            QCOMPARE(d.item(IdEditApr)->focusPolicy() & Qt::TabFocus, 0);
            click(d, DidCancel);
        });
        // None of the many changes made above may reach the disk, as the editor was cancelled.
        QVERIFY(!QFile::exists(EventFileName));
    }

    // The decided mends: 79 characters are stored in full in both modes, and
    // only characters code page 850 holds get into the field.
    void theTextFieldKeeps79CharactersOfCodePage850() {
        // "Ärztin " has 7 characters, and 72 more make 79.
        const QString seventyNine = QString("Ärztin ") + QString(72, 'x');
        // The same text in code page 850, one byte for each character: Ä is 0x8E, and the escape
        // ends before the "r", which is no hexadecimal digit.
        const QByteArray stored = QByteArray("\x8Erztin ") + QByteArray(72, 'x');
        for (EditMode mode : {EditMode::New, EditMode::Edit}) {
            // Edit mode works on this record, chosen by index 0; in New mode the new one is
            // expected after it. The last record of the file is therefore the one to check in both
            // modes.
            writeEvents({makeEvent("kurz", 12, 5, 1998, 9, 0)});
            CurrentIndex = 0;
            const bool closed = editAndOk(mode, [&](EventEditDialog& d) {
                // Types 81 characters; the field must stop at 79 and drop the "y" and the "z".
                typeInto(d, IdEditText, seventyNine + "yz");
                QCOMPARE(d.itemText(IdEditText), seventyNine);
                // Reset after the overlong text, so that only refusals from the next typing are
                // counted.
                Refused = 0;
                typeInto(d, IdEditText, "Preis: 20 € für Müller");  // the € cannot be held: refused
                // The spaces on both sides of the refused character remain, hence two in a row.
                // The ü gets in because code page 850 has it.
                QCOMPARE(d.itemText(IdEditText), QString("Preis: 20  für Müller"));
                QCOMPARE(Refused, 1);  // with a beep
                // Puts the full-length text back, since editAndOk presses OK after this function
                // and that text is what the file is checked for.
                typeInto(d, IdEditText, seventyNine);
            });
            QVERIFY(closed);
            const std::vector<EventRecord> records = readEvents();
            const EventRecord& r = records.back();
            QCOMPARE(QByteArray(r.text.data()), stored);
            // The 79 characters take places 0 to 78, so the closing zero byte is at 79. The
            // comparison above relies on it, as it reads the text up to the first zero.
            QCOMPARE(r.text[79], '\0');
        }
    }

    void newModeStartsFromTodayOrTheChosenDate() {
        EventEditDialog today(EditMode::New, nullptr);
        runWith<EventEditDialog>(today, [](EventEditDialog& d) {
            QCOMPARE(d.spinValue(IdEditDay), 12);
            QCOMPARE(d.spinValue(IdEditMonth), 5);
            QCOMPARE(d.spinValue(IdEditYear), 1998);
            QCOMPARE(d.spinValue(IdEditHour), 14);
            QCOMPARE(d.spinValue(IdEditMinute), 30);
            for (int id : EnablingIds) QVERIFY(d.isItemEnabled(id));
            QVERIFY(d.isChecked(IdEditSound));
            for (int id : {IdEditWholeDay, IdEditEveryYear, IdEditEveryMonth, IdEditStartProgram, IdEditMonday,
                           IdEditSunday, IdEditWarnHourBefore, IdEditWarnDayBefore})
                QVERIFY(!d.isChecked(id));
            QCOMPARE(d.itemText(IdEditText), QString());
            QCOMPARE(labelOf(d, IdEditLastShown), QString("bisher nicht"));
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Dienstag"));
            click(d, DidCancel);
        });

        // The date and its flag have to be set before the editor is made. They replace day, month
        // and year only; the hour still comes from the clock.
        ChosenDate = {17, 5, 2001};
        NewEventDatePreset = 1;
        EventEditDialog chosen(EditMode::New, nullptr);
        runWith<EventEditDialog>(chosen, [](EventEditDialog& d) {
            QCOMPARE(d.spinValue(IdEditDay), 17);
            QCOMPARE(d.spinValue(IdEditMonth), 5);
            QCOMPARE(d.spinValue(IdEditYear), 2001);
            QCOMPARE(d.spinValue(IdEditHour), 14);
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Donnerstag"));
            click(d, DidCancel);
        });
        // The preset serves one editor: it must be back at 0, or the next new event would start
        // from the chosen date again instead of today.
        QCOMPARE(NewEventDatePreset, 0u);
    }

    void escapeCancelsAndTheStoredPositionIsKeptOnTheScreen() {
        Settings s;
        // Both coordinates are off the screen, one too far right and one above the top. The editor
        // must move to the nearest place where it fits: with a screen 1024 wide and a frame 600
        // wide, x becomes 424, and y becomes 0.
        s.editWindowPos.x = 100000;
        s.editWindowPos.y = -50;
        writeSettingsFile(s);
        EventEditDialog editor(EditMode::New, nullptr);
        int x = 0, y = 0, width = 0;
        runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
            x = frameX(&d);
            y = frameY(&d);
            width = frameWidth(&d);  // while framed
            typeInto(d, IdEditText, "nie");
            // Sent while the text field holds unsaved text, so the missing event file below shows
            // that Escape discards it.
            QTest::keyClick(d.item(IdEditText), Qt::Key_Escape);
        });
        QVERIFY(!editor.isVisible());
        QCOMPARE(x, ScreenWidth - width);
        QCOMPARE(y, 0);
        QVERIFY(!QFile::exists(EventFileName));
        // The file must now hold the corrected position, not the one it was given.
        const Settings after = readSettingsFile();
        QCOMPARE(after.editWindowPos.x, x);
        QCOMPARE(after.editWindowPos.y, 0);
    }

    // Keys as the user presses them: Enter or Space on a button with the
    // focus is that button; Enter anywhere else is OK, the default button.
    void keysOnTheFocusedControl_data() {
        // The names and types here must match the QFETCH lines of the test; keys travel as plain
        // numbers and are turned back into Qt::Key there.
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("stored");
        QTest::newRow("Enter on Abbruch cancels") << int(DidCancel) << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter on Abbruch cancels") << int(DidCancel) << int(Qt::Key_Enter) << false;
        QTest::newRow("Space on Abbruch cancels") << int(DidCancel) << int(Qt::Key_Space) << false;
        QTest::newRow("Enter on Ok stores") << int(DidOk) << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in the text stores") << int(IdEditText) << int(Qt::Key_Return) << true;
        // The expected record has no yearly flag, so Enter must press OK without ticking the
        // focused box.
        QTest::newRow("Enter on a check box stores") << int(IdEditEveryYear) << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in a spin button stores") << int(IdEditMinute) << int(Qt::Key_Return) << true;
    }
    void keysOnTheFocusedControl() {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(bool, stored);
        EventEditDialog editor(EditMode::New, nullptr);
        runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
            // Typed before moving the focus, because typeInto puts the focus into the text field
            // itself.
            typeInto(d, IdEditText, "Zahnarzt");
            QVERIFY(tabTo(d, focus));
            pressKey(Qt::Key(key));
            // Keeps the event loop turning until the editor has closed, as the key need not close
            // it at once. If it never closes, the check fails and onModal dismisses the editor.
            QTRY_VERIFY(!d.isVisible());
        });
        const EventRecord typed = with(makeEvent("Zahnarzt", 12, 5, 1998, 14, 30), [](EventRecord& r) { r.sound = 1; });
        // A cancelled editor leaves no file, which eventFileBytes gives as empty bytes.
        QCOMPARE(eventFileBytes(), stored ? bytesOf({typed}) : QByteArray());
    }

    // A click on a quick-set button leaves the focus where it was, so the
    // Enter after it is OK and not the button once more.
    void enterAfterAQuickSetClickIsOk_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        // Each button changes one part of the date: day 20 keeps the clock's May, and April in the
        // next row keeps the clock's 12th.
        QTest::newRow("day button 20") << int(IdEditDayButtons + 20) << 20 << 5;
        QTest::newRow("month button Apr") << int(IdEditApr) << 12 << 4;
    }
    void enterAfterAQuickSetClickIsOk() {
        QFETCH(int, button);
        QFETCH(int, day);
        QFETCH(int, month);
        EventEditDialog editor(EditMode::New, nullptr);
        runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
            typeInto(d, IdEditText, "Zahnarzt");
            // Makes sure the window is active and the focus is in the text before the click;
            // otherwise the focus checks after it would prove nothing.
            QVERIFY(tabTo(d, IdEditText));
            click(d, button);
            QVERIFY(!d.item(button)->hasFocus());
            QVERIFY(d.item(IdEditText)->hasFocus());
            pressKey(Qt::Key_Return);
            QTRY_VERIFY(!d.isVisible());
        });
        const EventRecord typed =
            with(makeEvent("Zahnarzt", day, month, 1998, 14, 30), [](EventRecord& r) { r.sound = 1; });
        QCOMPARE(eventFileBytes(), bytesOf({typed}));
    }

    // The texts are compared as the controls hold them, so an "&" marking a shortcut letter
    // belongs to the expected text.
    void englishTexts() {
        Settings s;
        s.language = 1;
        writeSettingsFile(s);  // the editor reads the language with its position
        EventEditDialog editor(EditMode::New, nullptr);
        runWith<EventEditDialog>(editor, [](EventEditDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Quillo! - Edit an event"));
            QCOMPARE(labelOf(d, IdEditDayLabel), QString("Day"));
            QCOMPARE(labelOf(d, IdEditYearLabel), QString("Year"));
            QCOMPARE(labelOf(d, IdEditEveryMonth), QString("Every &month"));
            QCOMPARE(labelOf(d, IdEditStartProgram), QString("&Programstart"));
            QCOMPARE(labelOf(d, IdEditMonday), QString("monday"));
            QCOMPARE(labelOf(d, IdEditWarnDayBefore), QString("warn one &day before"));
            QCOMPARE(labelOf(d, IdEditLastShownLabel), QString("Last event:"));
            QCOMPARE(labelOf(d, DidCancel), QString("&Cancel"));
            QCOMPARE(labelOf(d, IdEditTextLabel), QString("Text"));
            QCOMPARE(labelOf(d, IdEditWeekdayGroup), QString("Wochentag"));
            QCOMPARE(labelOf(d, IdEditMar), QString("Mar"));
            QCOMPARE(labelOf(d, IdEditApr), QString("Apr"));
            QCOMPARE(labelOf(d, IdEditDec), QString("Dec"));
            QCOMPARE(labelOf(d, IdEditLastShown), QString("not yet"));
            QCOMPARE(labelOf(d, IdEditWeekdayName), QString("Tuesday"));
            click(d, DidCancel);
        });
    }

private:
    // One directory serves all tests and is removed with this object; init clears the program's
    // files from it.
    QTemporaryDir dir_;
    // Registered as the message port by init and released by cleanup, so it must outlive each
    // test.
    Recorder messages_;
};

QTEST_MAIN(EventEditorTest)
#include "event_editor_test.moc"
