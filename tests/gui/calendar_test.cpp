// The calendar offscreen, driven by clicks and keys: which days can be
// chosen for each kind of event, the month and year steps and their wrap,
// choosing a day into its overview and back, and the buttons of the main
// window and the event list that open the calendar.
#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "core/calendar.h"
#include "core/due_check.h"
#include "core/event_table.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/day_overview.h"
#include "dialogs/event_editor.h"
#include "dialogs/event_list.h"
#include "print/print_dialog.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "resources/templates_calendar.h"
#include "resources/templates_events.h"
#include "tests/gui/gui_support.h"

// The table tests below keep QList<EventRecord> in a data column, which travels through QVariant
// and so needs the type declared. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(quillo::EventRecord)

using namespace quillo;
using namespace quillo::guitest;

namespace {

// The clock of these tests. The function given to startWindowTest reads this variable at each
// call, so a test that assigns it before opening the calendar chooses the month the calendar opens
// at.
ClockReading today = clockReadingAt(12, 5, 2001, 14, 30);

// A weekly event: day, month and year stay 0 and only the weekday flag says when it recurs. The
// last two numbers are the hour and minute, here 19:45.
EventRecord onSundays(const char* text) {
    EventRecord r = makeEvent(text, 0, 0, 0, 19, 45);
    r.onSunday = 1;
    return r;
}

// The day numbers of the enabled cells, column by column.
QList<int> enabledDays(Dialog& d) {
    QList<int> days;
    // A column is a week and a row a weekday, so going down each column in turn gives the days in
    // rising order and the result can be compared with a sorted list. An enabled blank cell would
    // show up as a 0, because its text is no number.
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 7; ++row)
            if (d.valueSetIsCellEnabled(IdCalendarGrid, row, column))
                days << d.valueSetText(IdCalendarGrid, row, column).toInt();
    return days;
}

// The cell that shows `day`.
ValueSetCell cellOf(Dialog& d, int day) {
    // Compares texts, so blank cells never match. A day that the month shown does not have gives a
    // default ValueSetCell, which the leap-year check relies on for the 30th.
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 7; ++row)
            if (d.valueSetText(IdCalendarGrid, row, column) == QString::number(day)) return {row, column};
    return {};
}

// The middle of the cell that shows `day`, in a grid of 7 weekdays by 6 weeks.
QPoint centreOfDay(Dialog& d, int day) {
    // The cell is looked up afresh at each call, because the same day sits elsewhere after a month
    // step. The day must be one the month shown has.
    const ValueSetCell cell = cellOf(d, day);
    return cellCentre(d.item(IdCalendarGrid), 7, 6, cell.row, cell.column);
}

void doubleClickDay(Dialog& d, int day) { doubleClick(d.item(IdCalendarGrid), centreOfDay(d, day)); }

using CalendarAct = std::function<void(CalendarDialog&)>;

// Runs `act` while the calendar is open and returns after it has closed, so checks placed after
// the call see what closing left behind. A failed QCOMPARE inside `act` leaves only that lambda;
// the code after the call still runs.
void runCalendarWith(const CalendarAct& act) {
    CalendarDialog calendar(nullptr);
    runThenOk<CalendarDialog>(calendar, act);
}


}  // namespace

// Each test writes the event or settings file it needs, opens a calendar over it and drives it
// with clicks and keys. Dialogs opened from the calendar are modal and block the click that opens
// them, so their handler is registered with onModal before that click.
class CalendarTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row. The clock is put back first because
    // stepsWrapTheYearBetween1900And2199 moves it, and the other tests count on Saturday,
    // 12.05.2001.
    void init() {
        QVERIFY(dir_.isValid());
        today = clockReadingAt(12, 5, 2001, 14, 30);
        // The lambda returns the variable's value at the time of the call, not the one it has now,
        // so later assignments to `today` take effect.
        startWindowTest(dir_.path(), [] { return today; }, messages_);
    }
    void cleanup() { endWindowTest(); }

    void showsTheMonthInBothLanguagesWithTodaySelected_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("labels");  // rows Monday..Sunday, -, +, --, ++, New, Print, OK
        // The labels stand in the order of the id list in the test below; a label added here needs
        // its id at the same place there.
        QTest::newRow("German") << 0 << "Quillo! - Kalender" << "Mai 2001"
                                << QStringList{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So", "&-", "&+", "--", "++",
                                               "&Neuer Termin", "&Drucken", "&Ok"};
        QTest::newRow("English") << 1 << "Quillo! - Calendar" << "May 2001"
                                 << QStringList{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", "&-", "&+", "--", "++",
                                                "&Neuer Termin", "&Print", "&Ok"};
    }
    void showsTheMonthInBothLanguagesWithTodaySelected() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, month);
        QFETCH(QStringList, labels);
        // Set before the calendar is built, so the dialog comes up in this language.
        AppSettings.language = static_cast<std::uint16_t>(language);
        runCalendarWith([&](CalendarDialog& d) {
            // The count is 1 while the calendar is open and must be back at 0 once it has closed,
            // which the last line of the test checks.
            QCOMPARE(CalendarOpen, 1u);
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(d.itemText(IdCalendarMonth), month);
            QStringList shown;
            for (int id : {IdCalendarMonday, IdCalendarTuesday, IdCalendarWednesday, IdCalendarThursday,
                           IdCalendarFriday, IdCalendarSaturday, IdCalendarSunday, IdCalendarPreviousMonth,
                           IdCalendarNextMonth, IdCalendarPreviousYear, IdCalendarNextYear, IdCalendarNew,
                           IdCalendarPrint, DidOk})
                shown << d.itemText(id);
            QCOMPARE(shown, labels);
            // 01.05.2001 is a Tuesday: row 2, column 1; the 12th a Saturday.
            QCOMPARE(CalendarFirstRow, std::int16_t{2});
            // With the 1st in row 2, day d has d cells before it, so its row is d % 7 + 1 and its
            // column d / 7 + 1. The 31st gives 31 % 7 + 1 = 4 and 31 / 7 + 1 = 5; the cell under
            // it is blank again.
            QCOMPARE(d.valueSetText(IdCalendarGrid, 1, 1), QString(" "));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 2, 1), QString("1"));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 4, 5), QString("31"));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 5, 5), QString(" "));
            // The 12th is row 12 % 7 + 1 = 6, column 12 / 7 + 1 = 2. Today is selected even though
            // its cell is disabled here.
            QCOMPARE(d.valueSetSelection(IdCalendarGrid), (ValueSetCell{6, 2}));
            QVERIFY(enabledDays(d).isEmpty());  // no event file: nothing to choose, today included
            click(d, IdCalendarNextMonth);
            // June does not contain today, so no cell is selected; the selection does not stay on
            // the old position.
            QCOMPARE(d.valueSetSelection(IdCalendarGrid), ValueSetCell{});
            onModal<PrintDialog>([](PrintDialog& p) { click(p, DidCancel); });
            click(d, IdCalendarPrint);  // the print dialog, cancelled: the calendar stays
            QVERIFY(d.isVisible());
        });
        QCOMPARE(CalendarOpen, 0u);
    }

    // Each row: the month and year the calendar opens at, then the buttons
    // pressed one after the other with the days enabled after each.
    void enablesExactlyTheDaysWithEvents_data() {
        QTest::addColumn<QList<EventRecord>>("records");
        QTest::addColumn<QList<int>>("buttons");
        // One entry more than there are buttons: entry 0 belongs to the opening month and entry i
        // + 1 to the state after button i.
        QTest::addColumn<QList<QList<int>>>("enabled");  // at opening, then after each button
        const EventRecord once = makeEvent("once", 17, 5, 2001, 10, 0);
        // The marked event on the 18th must not enable its day. The steps go May 2001, May 2002,
        // May 2001, June 2001, so the 17th appears, goes, comes back and goes.
        QTest::newRow("one-time: its day of its year only")
            << QList<EventRecord>{once, marked(makeEvent("gone", 18, 5, 2001))}
            << QList<int>{IdCalendarNextYear, IdCalendarPreviousYear, IdCalendarNextMonth}
            << QList<QList<int>>{{17}, {}, {17}, {}};
        // Only day and month are fixed. May of 2001, 2002, 2001 and 2000 each enable the 3rd; June
        // 2000 enables nothing.
        QTest::newRow("yearly: in every year")
            << QList<EventRecord>{yearlyOn("yearly", 3, 5, 9, 0)}
            << QList<int>{IdCalendarNextYear, IdCalendarPreviousYear, IdCalendarPreviousYear, IdCalendarNextMonth}
            << QList<QList<int>>{{3}, {3}, {3}, {3}, {}};
        // Nine steps forward cover the neighbouring 31-day months July and August as well as the
        // change of year from December to January, where the event must carry on.
        QTest::newRow("monthly on the 31st: only months that have one")
            << QList<EventRecord>{monthlyOn("rent", 31, 8, 5)}
            << QList<int>{IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth,
                          IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth,
                          IdCalendarNextMonth}
            // May .. December 2001, then January and February 2002
            << QList<QList<int>>{{31}, {}, {31}, {31}, {}, {31}, {}, {31}, {31}, {}};
        // The first Sunday is the 6th in May 2001 and the 3rd in June; the rest follow in steps of
        // seven.
        QTest::newRow("weekly on Sunday: every day of row 7")
            << QList<EventRecord>{onSundays("choir")} << QList<int>{IdCalendarNextMonth}
            << QList<QList<int>>{{6, 13, 20, 27}, {3, 10, 17, 24}};
    }
    void enablesExactlyTheDaysWithEvents() {
        QFETCH(QList<EventRecord>, records);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<QList<int>>, enabled);
        // Written before the calendar opens, since the opening month is already checked against
        // the file's events.
        writeEvents({records.begin(), records.end()});
        runCalendarWith([&](CalendarDialog& d) {
            QCOMPARE(enabledDays(d), enabled[0]);
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                click(d, buttons[i]);
                QCOMPARE(enabledDays(d), enabled[i + 1]);
            }
            // June 2001 is shown by now. Its row 7 holds 3, 10, 17 and 24 in columns 1 to 4 and
            // blanks in 5 and 6, so this proves both that Sundays are enabled and that blanks in
            // the same row are not. The QByteArray makes the comparison one of text, not of
            // pointers.
            if (QTest::currentDataTag() == QByteArray("weekly on Sunday: every day of row 7")) {
                for (int column = 1; column <= 6; ++column)
                    QCOMPARE(d.valueSetIsCellEnabled(IdCalendarGrid, 7, column),
                             d.valueSetText(IdCalendarGrid, 7, column) != " ");
            }
        });
        QVERIFY(messages_.shown.empty());
    }

    void stepsWrapTheYearBetween1900And2199_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("shown");
        // The years form a ring from 1900 to 2199. A year step keeps the month, while a month step
        // over the turn of the year carries into the year and wraps with it at either end.
        QTest::newRow("++ on 2199") << 6 << 2199 << IdCalendarNextYear << "Juni 1900";
        QTest::newRow("-- on 1900") << 6 << 1900 << IdCalendarPreviousYear << "Juni 2199";
        QTest::newRow("- on January 1900") << 1 << 1900 << IdCalendarPreviousMonth << "Dezember 2199";
        QTest::newRow("+ on December 2199") << 12 << 2199 << IdCalendarNextMonth << "Januar 1900";
        QTest::newRow("+ on December 2001") << 12 << 2001 << IdCalendarNextMonth << "Januar 2002";
        QTest::newRow("- on March 2000: the leap February")
            << 3 << 2000 << IdCalendarPreviousMonth << "Februar 2000";
    }
    void stepsWrapTheYearBetween1900And2199() {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, button);
        QFETCH(QString, shown);
        // The calendar has no argument for its month, so the starting point is set through the
        // clock. The assignment has to come before the calendar is opened.
        today = clockReadingAt(10, month, year);
        runCalendarWith([&](CalendarDialog& d) {
            click(d, button);
            QCOMPARE(d.itemText(IdCalendarMonth), shown);
            // 2000 is divisible by 400 and therefore a leap year: the 29th must be found and the
            // 30th must not.
            if (shown == "Februar 2000") {
                QCOMPARE(d.valueSetText(IdCalendarGrid, cellOf(d, 29).row, cellOf(d, 29).column), QString("29"));
                QCOMPARE(cellOf(d, 30), ValueSetCell{});
            }
        });
    }

    void choosingTheFifteenthOpensItsOverviewAndTheGridFollowsTheFile_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void choosingTheFifteenthOpensItsOverviewAndTheGridFollowsTheFile() {
        QFETCH(bool, byKey);
        // Two neighbouring days, so that deleting the only event of the 15th shows that its cell
        // alone is disabled afterwards.
        writeEvents({makeEvent("Termin", 15, 6, 2001, 9, 0), makeEvent("other", 16, 6, 2001, 9, 0)});
        QString heading;
        QStringList lines;
        runCalendarWith([&](CalendarDialog& d) {
            click(d, IdCalendarNextMonth);  // June 2001, not today's month
            QCOMPARE(enabledDays(d), (QList<int>{15, 16}));
            // Takes the heading and lines before deleting, since the overview closes on Delete.
            // They are kept in outer variables and compared once it is gone.
            onModal<DayOverviewDialog>([&](DayOverviewDialog& o) {
                heading = o.itemText(IdDayHeading);
                lines = linesOf(o, IdDayLines);
                clickLine(o, IdDayLines, 0);
                click(o, IdDayDelete);
            });
            if (byKey) {
                QWidget* grid = d.item(IdCalendarGrid);
                // The single click only selects the cell; Return is what makes the choice and
                // opens the overview.
                QTest::mouseClick(grid, Qt::LeftButton, {}, centreOfDay(d, 15));
                QTest::keyClick(grid, Qt::Key_Return);
            } else {
                doubleClickDay(d, 15);
            }
            QCOMPARE(heading, QString("Termine am Freitag, 15.06.2001:"));
            // The date handed to the overview comes from the month shown, June, and not from the
            // clock's month, May.
            QCOMPARE(ChosenDate.day, std::uint16_t{15});
            QCOMPARE(ChosenDate.month, std::uint16_t{6});
            QCOMPARE(enabledDays(d), (QList<int>{16}));  // refilled from the file
            QVERIFY(d.isVisible());

            // A disabled day opens nothing.
            bool opened = false;
            // Closes the overview if one does appear, so that a wrongly accepted choice fails the
            // check below instead of leaving a modal dialog open for good.
            onModal<DayOverviewDialog>([&](DayOverviewDialog& o) {
                opened = true;
                o.dismiss(1);
            });
            doubleClickDay(d, 15);
            // Gives the waiting handler time to notice an overview before its absence is taken as
            // the result.
            QTest::qWait(30);
            QVERIFY(!opened);
            // The handler has not been used up. Left in place it could catch an overview that a
            // later test opens.
            cancelPendingPolls();
        });
        // The number in brackets is the record's position in the file, filled up to four places.
        // Only the event of the 16th is left in the file.
        QCOMPARE(lines, (QStringList{"(   0) 15.06.2001 09:00 Termin"}));
        QCOMPARE(readEvents().size(), std::size_t{1});
    }

    void newEventStartsAtTodayAndTheGridShowsIt() {
        writeEvents({makeEvent("first", 1, 1, 2000)});
        runCalendarWith([&](CalendarDialog& d) {
            click(d, IdCalendarNextMonth);
            // The new event starts at the clock's date, 12 May, although the calendar is showing
            // June.
            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.spinValue(IdEditDay), 12);
                QCOMPARE(e.spinValue(IdEditMonth), 5);
                typeInto(e, IdEditText, "neu");
                click(e, DidOk);
            });
            click(d, IdCalendarNew);
            QCOMPARE(d.itemText(IdCalendarMonth), QString("Juni 2001"));  // stays on the month shown
            click(d, IdCalendarPreviousMonth);
            // Stepping back to May shows the saved event's day enabled, in the same calendar that
            // was open when it was written.
            QCOMPARE(enabledDays(d), (QList<int>{12}));
        });
    }

    void onlyOkClosesAndStoresThePosition() {
        Settings s;
        s.calendarWindowPos.x = 5;
        s.calendarWindowPos.y = 6;
        // The position has to be in the settings file before the calendar opens, which is when it
        // is read.
        writeSettingsFile(s);
        runCalendarWith([&](CalendarDialog& d) {
            QCOMPARE(frameX(&d), 5);
            // A close request from the window manager is refused, and Escape after it does nothing
            // either; OK is the one way out, so the place is stored on a known path.
            QVERIFY(!closeFromWindowManager(&d));
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            moveFrameTo(&d, 30, 40);
            click(d, DidOk);
        });
        const Settings after = readSettingsFile();
        // Read back from the file after the calendar has closed: the moved position replaces 5, 6.
        QCOMPARE(after.calendarWindowPos.x, 30);
        QCOMPARE(after.calendarWindowPos.y, 40);
    }

    void theMainWindowAndTheListOpenOneCalendarOnly() {
        AppSettings.listAtStart = 0;
        MainWindow window;
        window.open();
        int opened = 0;
        onModal<CalendarDialog>([&](CalendarDialog& d) {
            ++opened;
            click(d, DidOk);
        });
        click(window, IdMainCalendar);
        QCOMPARE(opened, 1);

        onModal<EventListDialog>([&](EventListDialog& list) {
            // Registered from inside the list's handler, because the calendar is opened by a click
            // in the list. The two dialogs are then nested, and the inner one must end before the
            // click that opened it returns.
            onModal<CalendarDialog>([&](CalendarDialog& d) {
                ++opened;
                // From inside, neither the list nor the main window opens another.
                click(list, IdListCalendar);
                // Calls the opening function directly, past any button. Both attempts must return
                // without a second calendar, so `opened` grows by one only for this whole nested
                // part.
                runCalendar(&window);
                click(d, DidOk);
            });
            click(list, IdListCalendar);
            // Reached once the calendar has closed; it ends the list, which lets the click on
            // IdMainDates below return.
            click(list, DidOk);
        });
        click(window, IdMainDates);
        QCOMPARE(opened, 2);
        QCOMPARE(CalendarOpen, 0u);

        // Set by hand with no calendar open, to show that the main window's button goes by this
        // count and opens nothing while it is not 0.
        CalendarOpen = 1;
        bool another = false;
        onModal<CalendarDialog>([&](CalendarDialog& d) {
            another = true;
            d.dismiss(1);
        });
        click(window, IdMainCalendar);
        QTest::qWait(30);
        QVERIFY(!another);
        cancelPendingPolls();
        window.dismiss(1);
    }

private:
    // One directory for all tests of the class, removed when the test object is destroyed.
    QTemporaryDir dir_;
    // Collects the messages the program would show, so that a test can check for their text or
    // their absence.
    Recorder messages_;
};

// Creates the QApplication and runs the private slots. The .moc include after it is needed because
// a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(CalendarTest)
#include "calendar_test.moc"
