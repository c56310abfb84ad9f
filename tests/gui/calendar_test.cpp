// The calendar and the day overview offscreen, driven by clicks and keys:
// which days can be chosen for each kind of event, the month and year steps
// and their wrap, choosing a day into its overview and back, the overview's
// lines and actions, and the buttons of the main window and the event list
// that open the calendar.
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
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

Q_DECLARE_METATYPE(quillo::EventRecord)

using namespace quillo;
using namespace quillo::guitest;

namespace {

ClockReading today = clockReadingAt(12, 5, 2001, 14, 30);

EventRecord yearlyOn(const char* text, int day, int month) {
    EventRecord r = makeEvent(text, day, month, 0, 9, 0);
    r.everyYear = 1;
    return r;
}

EventRecord monthlyOn(const char* text, int day) {
    EventRecord r = makeEvent(text, day, 0, 0, 8, 5);
    r.everyMonth = 1;
    return r;
}

EventRecord onSundays(const char* text) {
    EventRecord r = makeEvent(text, 0, 0, 0, 19, 45);
    r.onSunday = 1;
    return r;
}

// The day numbers of the enabled cells, column by column.
QList<int> enabledDays(Dialog& d) {
    QList<int> days;
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 7; ++row)
            if (d.valueSetIsCellEnabled(IdCalendarGrid, row, column))
                days << d.valueSetText(IdCalendarGrid, row, column).toInt();
    return days;
}

// The cell that shows `day`.
ValueSetCell cellOf(Dialog& d, int day) {
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 7; ++row)
            if (d.valueSetText(IdCalendarGrid, row, column) == QString::number(day)) return {row, column};
    return {};
}

// The middle of the cell that shows `day`, in a grid of 7 weekdays by 6 weeks.
QPoint centreOfDay(Dialog& d, int day) {
    const ValueSetCell cell = cellOf(d, day);
    return cellCentre(d.item(IdCalendarGrid), 7, 6, cell.row, cell.column);
}

void doubleClickDay(Dialog& d, int day) { doubleClick(d.item(IdCalendarGrid), centreOfDay(d, day)); }

QStringList linesOf(Dialog& d) { return guitest::linesOf(d, IdDayLines); }

void clickLine(Dialog& d, int index) { guitest::clickLine(d, IdDayLines, index); }

using CalendarAct = std::function<void(CalendarDialog&)>;

void runCalendarWith(const CalendarAct& act) {
    CalendarDialog calendar(nullptr);
    runThenOk<CalendarDialog>(calendar, act);
}

void runOverviewOf(int day, int month, int year, const std::function<void(DayOverviewDialog&)>& act) {
    ChosenDate = {static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(year)};
    DayOverviewDialog overview(nullptr);
    runThenOk<DayOverviewDialog>(overview, act);
}

}  // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        guitest::startAfresh(dir_.path());
        CalendarOpen = 0;
        NewEventDatePreset = 0;
        today = clockReadingAt(12, 5, 2001, 14, 30);
        setClock([] { return today; });
        setMessagePort(&messages_);
        messages_.shown.clear();
        readScreenFacts();
    }
    void cleanup() {
        cancelPendingPolls();
        setMessagePort(nullptr);
    }

    void showsTheMonthInBothLanguagesWithTodaySelected_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("labels");  // rows Monday..Sunday, -, +, --, ++, New, Print, OK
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
        AppSettings.language = static_cast<std::uint16_t>(language);
        runCalendarWith([&](CalendarDialog& d) {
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
            QCOMPARE(d.valueSetText(IdCalendarGrid, 1, 1), QString(" "));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 2, 1), QString("1"));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 4, 5), QString("31"));
            QCOMPARE(d.valueSetText(IdCalendarGrid, 5, 5), QString(" "));
            QCOMPARE(d.valueSetSelection(IdCalendarGrid), (ValueSetCell{6, 2}));
            QVERIFY(enabledDays(d).isEmpty());  // no event file: nothing to choose, today included
            click(d, IdCalendarNextMonth);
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
        QTest::addColumn<QList<QList<int>>>("enabled");  // at opening, then after each button
        const EventRecord once = makeEvent("once", 17, 5, 2001, 10, 0);
        QTest::newRow("one-time: its day of its year only")
            << QList<EventRecord>{once, marked(makeEvent("gone", 18, 5, 2001))}
            << QList<int>{IdCalendarNextYear, IdCalendarPreviousYear, IdCalendarNextMonth}
            << QList<QList<int>>{{17}, {}, {17}, {}};
        QTest::newRow("yearly: in every year")
            << QList<EventRecord>{yearlyOn("yearly", 3, 5)}
            << QList<int>{IdCalendarNextYear, IdCalendarPreviousYear, IdCalendarPreviousYear, IdCalendarNextMonth}
            << QList<QList<int>>{{3}, {3}, {3}, {3}, {}};
        QTest::newRow("monthly on the 31st: only months that have one")
            << QList<EventRecord>{monthlyOn("rent", 31)}
            << QList<int>{IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth,
                          IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth, IdCalendarNextMonth,
                          IdCalendarNextMonth}
            // May .. December 2001, then January and February 2002
            << QList<QList<int>>{{31}, {}, {31}, {31}, {}, {31}, {}, {31}, {31}, {}};
        QTest::newRow("weekly on Sunday: every day of row 7")
            << QList<EventRecord>{onSundays("choir")} << QList<int>{IdCalendarNextMonth}
            << QList<QList<int>>{{6, 13, 20, 27}, {3, 10, 17, 24}};
    }
    void enablesExactlyTheDaysWithEvents() {
        QFETCH(QList<EventRecord>, records);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<QList<int>>, enabled);
        writeEvents({records.begin(), records.end()});
        runCalendarWith([&](CalendarDialog& d) {
            QCOMPARE(enabledDays(d), enabled[0]);
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                click(d, buttons[i]);
                QCOMPARE(enabledDays(d), enabled[i + 1]);
            }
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
        today = clockReadingAt(10, month, year);
        runCalendarWith([&](CalendarDialog& d) {
            click(d, button);
            QCOMPARE(d.itemText(IdCalendarMonth), shown);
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
        writeEvents({makeEvent("Termin", 15, 6, 2001, 9, 0), makeEvent("other", 16, 6, 2001, 9, 0)});
        QString heading;
        QStringList lines;
        runCalendarWith([&](CalendarDialog& d) {
            click(d, IdCalendarNextMonth);  // June 2001, not today's month
            QCOMPARE(enabledDays(d), (QList<int>{15, 16}));
            onModal<DayOverviewDialog>([&](DayOverviewDialog& o) {
                heading = o.itemText(IdDayHeading);
                lines = linesOf(o);
                clickLine(o, 0);
                click(o, IdDayDelete);
            });
            if (byKey) {
                QWidget* grid = d.item(IdCalendarGrid);
                QTest::mouseClick(grid, Qt::LeftButton, {}, centreOfDay(d, 15));
                QTest::keyClick(grid, Qt::Key_Return);
            } else {
                doubleClickDay(d, 15);
            }
            QCOMPARE(heading, QString("Termine am Freitag, 15.06.2001:"));
            QCOMPARE(ChosenDate.day, std::uint16_t{15});
            QCOMPARE(ChosenDate.month, std::uint16_t{6});
            QCOMPARE(enabledDays(d), (QList<int>{16}));  // refilled from the file
            QVERIFY(d.isVisible());

            // A disabled day opens nothing.
            bool opened = false;
            onModal<DayOverviewDialog>([&](DayOverviewDialog& o) {
                opened = true;
                o.dismiss(1);
            });
            doubleClickDay(d, 15);
            QTest::qWait(30);
            QVERIFY(!opened);
            cancelPendingPolls();
        });
        QCOMPARE(lines, (QStringList{"(   0) 15.06.2001 09:00 Termin"}));
        QCOMPARE(readEvents().size(), std::size_t{1});
    }

    void newEventStartsAtTodayAndTheGridShowsIt() {
        writeEvents({makeEvent("first", 1, 1, 2000)});
        runCalendarWith([&](CalendarDialog& d) {
            click(d, IdCalendarNextMonth);
            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.spinValue(IdEditDay), 12);
                QCOMPARE(e.spinValue(IdEditMonth), 5);
                typeInto(e, IdEditText, "neu");
                click(e, DidOk);
            });
            click(d, IdCalendarNew);
            QCOMPARE(d.itemText(IdCalendarMonth), QString("Juni 2001"));  // stays on the month shown
            click(d, IdCalendarPreviousMonth);
            QCOMPARE(enabledDays(d), (QList<int>{12}));
        });
    }

    void onlyOkClosesAndStoresThePosition() {
        Settings s;
        s.calendarWindowPos.x = 5;
        s.calendarWindowPos.y = 6;
        writeSettingsFile(s);
        runCalendarWith([&](CalendarDialog& d) {
            QCOMPARE(frameX(&d), 5);
            QVERIFY(!closeFromWindowManager(&d));
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            moveFrameTo(&d, 30, 40);
            click(d, DidOk);
        });
        const Settings after = readSettingsFile();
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
            onModal<CalendarDialog>([&](CalendarDialog& d) {
                ++opened;
                // From inside, neither the list nor the main window opens another.
                click(list, IdListCalendar);
                runCalendar(&window);
                click(d, DidOk);
            });
            click(list, IdListCalendar);
            click(list, DidOk);
        });
        click(window, IdMainDates);
        QCOMPARE(opened, 2);
        QCOMPARE(CalendarOpen, 0u);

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

    void overviewListsTheEventsOfTheDayInFileOrder_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("buttons");  // New, Edit, Delete, OK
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
        thursdays.onThursday = 1;
        writeEvents({makeEvent("Zahnarzt M\x81ller", 17, 5, 2001, 14, 30), makeEvent("other day", 18, 5, 2001),
                     yearlyOn("Geburtstag", 17, 5), marked(makeEvent("gone", 17, 5, 2001)), monthlyOn("Miete", 17),
                     thursdays, wholeDay(makeEvent("Urlaub", 17, 5, 2001))});
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(d.itemText(IdDayHeading), heading);
            QCOMPARE(QStringList({d.itemText(IdDayNew), d.itemText(IdDayEdit), d.itemText(IdDayDelete),
                                  d.itemText(DidOk)}),
                     buttons);
            QCOMPARE(linesOf(d), (QStringList{"(   0) 17.05.2001 14:30 Zahnarzt Müller",
                                              "(   2) 17.05.---- 09:00 Geburtstag", "(   4) 17.--.---- 08:05 Miete",
                                              "(   5) --.--.---- 19:45 Chor", "(   6) 17.05.2001 --:-- Urlaub"}));
        });
    }

    // As in the event list: the lines scroll sideways from the first fill,
    // as far as the longest goes, in the fixed-pitch font.
    void longLinesScrollSidewaysInTheFixedPitchFont() {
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
            QVERIFY(bar->maximum() + list->viewport()->width() >= longest);
        });
    }

    // An alert that deletes or moves an event while the overview is open:
    // the event's line goes at once, the chosen event stays chosen.
    void anAlertsChangeShowsInTheOpenOverview_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << 1 << false;
        QTest::newRow("moved") << 0 << true;
    }
    void anAlertsChangeShowsInTheOpenOverview() {
        QFETCH(int, answer);
        QFETCH(bool, moved);
        writeEvents({makeEvent("due", 12, 5, 2001, 14, 30), makeEvent("elsewhere", 1, 1, 2001),
                     makeEvent("stays", 12, 5, 2001, 18, 0)});
        runOverviewOf(12, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d).size(), 2);
            clickLine(d, 1);
            DueCheckState state;
            AnsweringPresenter presenter(answer, [&](EventRecord& r) {
                if (moved) r.day = 20;
            });
            runDueCheck(state, today, presenter, nullptr);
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
        for (int i = 0; i < 5; ++i) records.push_back(makeEvent("elsewhere", 1, 1, 2001));
        records.push_back(makeEvent("five", 17, 5, 2001, 10, 0));
        writeEvents(records);
        QString edited;
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d), QStringList{"(   5) 17.05.2001 10:00 five"});
            onModal<EventEditDialog>([&](EventEditDialog& e) {
                edited = e.itemText(IdEditText);
                typeInto(e, IdEditText, "fünf");
                click(e, DidOk);
            });
            clickLine(d, 0);
            QAbstractItemView* list = listView(d, IdDayLines);
            if (way == "edit") click(d, IdDayEdit);
            if (way == "enter") QTest::keyClick(list, Qt::Key_Return);
            if (way == "double-click") QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, lineCentre(d, IdDayLines, 0));
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(edited, QString("five"));
        QCOMPARE(CurrentIndex, 5);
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
        writeSettingsFile(s);
        writeEvents({makeEvent("a", 17, 5, 2001), makeEvent("b", 17, 5, 2001)});
        int startX = -1;
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            startX = frameX(&d);
            QVERIFY(!closeFromWindowManager(&d));
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            moveFrameTo(&d, 30, 40);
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
        QCOMPARE(after.dayWindowPos.x, stores ? 30 : 5);
        QCOMPARE(after.dayWindowPos.y, stores ? 40 : 6);
        QCOMPARE(readEvents().size(), static_cast<std::size_t>(records));
        if (action == "delete") QCOMPARE(std::string(recordText(readEvents()[0])), std::string("a"));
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
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages_.shown[0].text), message);
        QCOMPARE(messages_.shown[0].button, MessageButton::Cancel);
        QCOMPARE(readEvents().size(), std::size_t{1});
    }

    // An index of five digits pushes the time one place on; a whole-day
    // event still shows "--:--" there.
    void aFiveDigitIndexStillShowsTheWholeDaysDashes() {
        std::vector<EventRecord> records(10001, makeEvent("elsewhere", 1, 1, 2001));
        records[10000] = wholeDay(makeEvent("Urlaub", 17, 5, 2001));
        writeEvents(records);
        runOverviewOf(17, 5, 2001, [&](DayOverviewDialog& d) {
            QCOMPARE(linesOf(d), QStringList{"(10000) 17.05.2001 --:-- Urlaub"});
            onModal<EventEditDialog>([&](EventEditDialog& e) { click(e, DidCancel); });
            clickLine(d, 0);
            click(d, IdDayEdit);
        });
        QCOMPARE(CurrentIndex, 10000);
    }

private:
    QTemporaryDir dir_;
    Recorder messages_;
};

QTEST_MAIN(CalendarTest)
#include "calendar_test.moc"
