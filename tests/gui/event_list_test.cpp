// The event list and the search offscreen, driven by clicks and keys: the
// lines, the purge on opening, delete, sort, search, the way to the editor and
// back, the window position, and the main window's button that opens it.
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "core/calendar.h"
#include "core/due_check.h"
#include "core/event_table.h"
#include "dialogs/event_editor.h"
#include "dialogs/event_list.h"
#include "dialogs/search_dialog.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "resources/templates_events.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

// A fixed reading, so an event made with New appears as 12.05.1998 14:30 in the expected lines
// below.
ClockReading now() { return clockReadingAt(12, 5, 1998, 14, 30); }

QAbstractItemView* listOf(Dialog& d) { return listView(d, IdListLines); }

// The name declared here hides the one in guitest, so the call must be qualified to reach it. The
// same goes for the two click helpers below.
QStringList linesOf(Dialog& d) { return guitest::linesOf(d, IdListLines); }

void clickLine(Dialog& d, int index) { guitest::clickLine(d, IdListLines, index); }

void doubleClickLine(Dialog& d, int index) { guitest::doubleClickLine(d, IdListLines, index); }

// An event whose line differs only in its text: "a" gives "01.01.2001 10:00 a". The date lies
// after the test's clock, so a due check at that time leaves it alone.
EventRecord texted(const char* text) { return makeEvent(text, 1, 1, 2001, 10, 0); }

using ListAct = std::function<void(EventListDialog&)>;

// Opens the list, lets the act drive it and closes it with OK. The events have to be written
// before this call, since the list reads them as it opens. The dialog is gone on return, so an act
// copies out whatever it wants checked later.
void runList(const ListAct& act) {
    EventListDialog list(nullptr);
    runThenOk<EventListDialog>(list, act);
}

}  // namespace

// Most slots write an event file, open the list on it and compare two things: the lines shown
// while it is open and the bytes of the file afterwards. Windows opened from the list are answered
// by handlers set with onModal before the click, because the click does not return until such a
// window has closed.
class EventListTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot and every data row, which is why the slots can begin with writing
    // their own events and settings.
    void init() {
        QVERIFY(dir_.isValid());
        startWindowTest(dir_.path(), [] { return now(); }, messages_);
    }
    void cleanup() { endWindowTest(); }

    // The labels must stand in the order in which the test collects its ids, since the two lists
    // are compared as a whole.
    void showsEveryRecordAsALineInFileOrder_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");  // 508, 506, 507, 509, 502, 505, 503, 504, 1
        QTest::addColumn<QString>("markedLine");
        QTest::newRow("German") << 0 << "Quillo! - Terminübersicht"
                                << QStringList{"Sortieren nach:", "&Datum", "&Text", "&Kalender", "&Neu", "&Ändern",
                                               "&Löschen", "&Suchen", "&Ok"}
                                << "**.**.**** **:** Eintrag wird gelöscht!";
        QTest::newRow("English") << 1 << "Quillo! - Event overview"
                                 << QStringList{"Sort by", "&Date", "&Text", "&Calendar", "&New", "&Edit", "De&lete",
                                                "&Search", "&Ok"}
                                 << "**.**.**** **:** Event will be deleted!";
    }
    // Writes one record of every form a line can take and compares all lines at once, so their
    // order is checked along with their texts.
    void showsEveryRecordAsALineInFileOrder() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        QFETCH(QString, markedLine);
        Settings s;
        s.language = static_cast<std::uint16_t>(language);
        writeSettingsFile(s);
        AppSettings = s;  // as the main window has read it
        EventRecord yearly = wholeDay(makeEvent("Heiligabend", 24, 12, 0));
        yearly.everyYear = 1;
        EventRecord monthly = makeEvent("Miete", 1, 0, 0, 8, 5);
        monthly.everyMonth = 1;
        EventRecord weekly = wholeDay(makeEvent("Markt", 0, 0, 0));
        // Two weekdays are set, yet the expected line is only "--.--.---- --:-- Markt": it shows
        // no date and does not tell the days.
        weekly.onSaturday = weekly.onMonday = 1;
        // The marked record stands in the middle and stays visible because no purge is pending.
        // Its line is a fixed notice without its own date or text.
        writeEvents({makeEvent("Zahnarzt M\x81ller", 12, 5, 1998, 14, 30), yearly, marked(texted("weg")), monthly,
                     weekly, wholeDay(makeEvent("Urlaub", 3, 1, 2001))});
        runList([&](EventListDialog& d) {
            QCOMPARE(d.windowTitle(), title);
            QStringList shown;
            for (int id : {IdListSortLabel, IdListSortByDate, IdListSortByText, IdListCalendar, IdListNew, IdListEdit,
                           IdListDelete, IdListSearch, DidOk})
                shown << d.itemText(id);
            QCOMPARE(shown, labels);
            // Dashes replace the parts an event leaves open: the year of a yearly one, month and
            // year of a monthly one, the time of a whole day. Numbers are padded with zeros, so
            // 8:05 on the 1st reads "01.--.---- 08:05".
            QCOMPARE(linesOf(d), (QStringList{"12.05.1998 14:30 Zahnarzt Müller", "24.12.---- --:-- Heiligabend",
                                              markedLine, "01.--.---- 08:05 Miete", "--.--.---- --:-- Markt",
                                              "03.01.2001 --:-- Urlaub"}));
        });
    }

    void purgesMarkedRecordsOnOpeningOnlyWhenPending_data() {
        QTest::addColumn<uint>("pending");
        QTest::newRow("pending: purged") << 1u;
        QTest::newRow("not pending: shown") << 0u;
    }
    // The same file is opened with and without the flag. Only the flag decides whether the marked
    // record goes or is shown with its notice.
    void purgesMarkedRecordsOnOpeningOnlyWhenPending() {
        QFETCH(uint, pending);
        writeEvents({texted("a"), marked(texted("b")), texted("c")});
        PurgePending = pending;
        // The marked record has index 1 while CurrentIndex points to "c" at index 2, so a purge
        // that went by the index would remove the wrong record and fail here.
        CurrentIndex = 2;  // not what a purge removes
        QStringList lines;
        runList([&](EventListDialog& d) { lines = linesOf(d); });
        if (pending == 1) {
            QCOMPARE(lines, (QStringList{"01.01.2001 10:00 a", "01.01.2001 10:00 c"}));
            // The purge must reach the file and not only the lines shown.
            QVERIFY(eventFileBytes() == bytesOf({texted("a"), texted("c")}));
        } else {
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[1], QString("**.**.**** **:** Eintrag wird gelöscht!"));
        }
        // Holds for both rows: a purge resets the flag, and without one it was 0 from the start.
        QCOMPARE(PurgePending, 0u);
    }

    // Removes the middle one of three records, so a slip by one in either direction would take "a"
    // or "c" and show at once. The empty message list proves that no question was asked.
    void deleteRemovesTheSelectedEventWithoutAQuestion() {
        writeEvents({texted("a"), texted("b"), texted("c")});
        runList([](EventListDialog& d) {
            clickLine(d, 1);
            click(d, IdListDelete);
            QCOMPARE(linesOf(d), (QStringList{"01.01.2001 10:00 a", "01.01.2001 10:00 c"}));
            QCOMPARE(EventTable.size(), std::size_t{2});  // reloaded at once
        });
        QVERIFY(messages_.shown.empty());
        QVERIFY(eventFileBytes() == bytesOf({texted("a"), texted("c")}));
    }

    // Edit and Delete share one message. The third row repeats it in English, so the text has to
    // follow the language setting.
    void editAndDeleteWithoutASelectionSayNoneIsChosen_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << IdListEdit << 0 << "FEHLER: Kein Termin angewählt!";
        QTest::newRow("delete") << IdListDelete << 0 << "FEHLER: Kein Termin angewählt!";
        QTest::newRow("delete, English") << IdListDelete << 1 << "ERROR: No Date choosen!";
    }
    void editAndDeleteWithoutASelectionSayNoneIsChosen() {
        QFETCH(int, button);
        QFETCH(int, language);
        QFETCH(QString, message);
        AppSettings.language = static_cast<std::uint16_t>(language);
        writeEvents({texted("a"), texted("b")});
        bool editorOpened = false;
        runList([&](EventListDialog& d) {
            // The handler is there only in case the editor opens against expectation. It then
            // notes the fact and dismisses the window, so the test fails instead of waiting for
            // somebody to close it.
            onModal<EventEditDialog>([&](EventEditDialog& e) {
                editorOpened = true;
                e.dismiss(1);
            });
            click(d, button);
            QCOMPARE(d.listCount(IdListLines), 2);
        });
        // Lets events still in the queue run first, so an editor that opened late would be noticed
        // before the next check.
        QCoreApplication::processEvents();
        QVERIFY(!editorOpened);
        QCOMPARE(messages_.shown.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages_.shown[0].text), message);
        QVERIFY(messages_.shown[0].button == MessageButton::Cancel);
        // Neither button may change the file when no line is chosen.
        QVERIFY(eventFileBytes() == bytesOf({texted("a"), texted("b")}));
    }

    // By date, weekly events come first, then monthly ones by day, then yearly ones, then single
    // dates; on the same date a whole day goes before a timed event. By text, only the wording
    // counts.
    void sortsByDateAndByText() {
        EventRecord weekly = makeEvent("b weekly", 0, 0, 0, 9, 0);
        weekly.onMonday = 1;
        EventRecord monthly3 = makeEvent("c monthly", 3, 0, 0);
        monthly3.everyMonth = 1;
        // Copied before its own day and text are set, so both monthly events share all other
        // fields and the day alone decides their order by date.
        EventRecord monthly1 = monthly3;
        monthly1.day = 1;
        setRecordText(monthly1, "e monthly");
        EventRecord yearly = makeEvent("d yearly", 1, 2, 0);
        yearly.everyYear = 1;
        const EventRecord timed = makeEvent("a one-time", 5, 3, 2000, 10, 0);
        const EventRecord allDay = wholeDay(makeEvent("f one-time", 5, 3, 2000));
        // Seven records go in, in neither of the two orders. The marked one is missing from the
        // expected results: sorting also drops what is marked for deletion, which leaves six.
        writeEvents({timed, weekly, monthly3, yearly, allDay, monthly1, marked(texted("g"))});
        runList([&](EventListDialog& d) {
            // The initials of the texts come out as b, e, c, d, f, a here and as a to f after the
            // second sort, so one order cannot pass for the other.
            click(d, IdListSortByDate);
            QCOMPARE(linesOf(d), (QStringList{"--.--.---- 09:00 b weekly", "01.--.---- 00:00 e monthly",
                                              "03.--.---- 00:00 c monthly", "01.02.---- 00:00 d yearly",
                                              "05.03.2000 --:-- f one-time", "05.03.2000 10:00 a one-time"}));
            // Both sorts rewrite the file, so the new order is still there when the list is opened
            // again.
            QVERIFY(eventFileBytes() == bytesOf({weekly, monthly1, monthly3, yearly, allDay, timed}));
            click(d, IdListSortByText);
            QCOMPARE(linesOf(d), (QStringList{"05.03.2000 10:00 a one-time", "--.--.---- 09:00 b weekly",
                                              "03.--.---- 00:00 c monthly", "01.02.---- 00:00 d yearly",
                                              "01.--.---- 00:00 e monthly", "05.03.2000 --:-- f one-time"}));
            QVERIFY(eventFileBytes() == bytesOf({timed, weekly, monthly3, yearly, monthly1, allDay}));
            QCOMPARE(EventTable.size(), std::size_t{6});  // loaded again after the sort
            QCOMPARE(EventTable[0].deleted, 0u);
        });
    }

    // The lines are cut only by the list's edge: the scroll bar is there
    // from the first fill, and its range reaches the end of the longest line.
    // Their columns go by character positions, so the font is fixed-pitch.
    void longLinesScrollSidewaysInTheFixedPitchFont() {
        // The longest text a record can hold, made of a wide letter, so that the line is sure to
        // be wider than the list.
        const std::string longText(MaxTextLength, 'W');
        writeEvents({texted("kurz"), texted(longText.c_str()), wholeDay(texted("Urlaub"))});
        runList([&](EventListDialog& d) {
            QAbstractItemView* list = listOf(d);
            const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            QCOMPARE(list->font().family(), fixed.family());
            QVERIFY(QFontInfo(list->font()).fixedPitch());
            const QFontMetrics metrics(list->font());
            // Both strings have 17 characters, one of dashes and one of digits. Equal widths mean
            // that the texts of dated and undated lines begin in the same column.
            QCOMPARE(metrics.horizontalAdvance("--.--.---- --:-- "), metrics.horizontalAdvance("12.05.1998 14:30 "));

            const int longest = metrics.horizontalAdvance(d.listItemText(IdListLines, 1));
            QVERIFY(longest > list->viewport()->width());
            QScrollBar* bar = list->horizontalScrollBar();
            QVERIFY(bar->isVisible());
            // The bar's maximum is how far the view can move, and at that point the right edge
            // shows maximum + viewport width. A line of 900 pixels in a view of 400 would need a
            // maximum of at least 500.
            QVERIFY(bar->maximum() + list->viewport()->width() >= longest);
        });
    }

    // Row 7 is the line chosen before the search, so "7" means that nothing was found and the
    // choice was kept. Cancel leaves no line selected, which the list reports as -1.
    void searchSelectsTheFirstUnmarkedMatchAsTheTopLine_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("selected");
        QTest::newRow("hit, scrolled to the top") << "Haar" << DidOk << 20;
        QTest::newRow("only a marked record holds it") << "Geheim" << DidOk << 7;
        QTest::newRow("capitals matter") << "zahnarzt" << DidOk << 7;
        QTest::newRow("an empty pattern: the first unmarked") << "" << DidOk << 1;
        QTest::newRow("Cancel") << "Haar" << DidCancel << -1;
    }
    // Forty records make the list long enough to scroll. Only three get a text of their own: the
    // marked one at 0, the hit at 20 and "Zahnarzt" at 30, which the pattern in small letters must
    // not find.
    void searchSelectsTheFirstUnmarkedMatchAsTheTopLine() {
        QFETCH(QString, pattern);
        QFETCH(int, answer);
        QFETCH(int, selected);
        std::vector<EventRecord> records;
        for (int i = 0; i < 40; ++i) records.push_back(texted(qPrintable(QString("Termin %1").arg(i))));
        // Marked, so the search has to pass over it. That is why "Geheim" finds nothing, and why
        // the empty pattern, which fits any text, ends at record 1 and not at 0.
        records[0] = marked(texted("Geheimsache"));
        setRecordText(records[20], "Friseur Haarschnitt");
        setRecordText(records[30], "Zahnarzt");
        writeEvents(records);
        runList([&](EventListDialog& d) {
            // Set inside the act, when the list is already open, so that it is the state the
            // search starts from.
            CurrentIndex = 7;  // from an earlier choice
            int result = 0;
            onModal<SearchDialog>([&](SearchDialog& s) {
                QCOMPARE(s.windowTitle(), QString("Quillo! - Termin suchen"));
                // The search window refuses to be closed from its frame; it has to stay open for
                // the typing and the click that follow.
                QVERIFY(!closeFromWindowManager(&s));
                typeInto(s, IdSearchPattern, pattern);
                click(s, answer);
                result = s.result();
            });
            click(d, IdListSearch);
            // The dialog's result is 1 for OK and 2 for Cancel, which is not the same as the ids
            // of the buttons.
            QCOMPARE(result, answer == DidOk ? 1 : 2);
            QCOMPARE(d.listSelection(IdListLines), selected);
            if (selected == 20) {
                QAbstractItemView* list = listOf(d);
                // Asks which row lies just inside the upper left corner of the view. Being
                // selected is not enough: the hit must be the top line.
                QCOMPARE(list->indexAt(list->viewport()->rect().topLeft() + QPoint(2, 2)).row(), 20);
            }
        });
    }

    // The setting goes into the file and into AppSettings, so the language is the same whichever
    // of the two a window reads.
    void searchInEnglish() {
        Settings s;
        s.language = 1;
        writeSettingsFile(s);
        AppSettings = s;
        // The ü is stored as the single byte 81, while the pattern is typed as Unicode text. The
        // record is found only if the two are brought to the same character set before they are
        // compared.
        writeEvents({texted("M\x81ller")});
        runList([](EventListDialog& d) {
            onModal<SearchDialog>([](SearchDialog& search) {
                QCOMPARE(search.windowTitle(), QString("Quillo! - Search an event"));
                QCOMPARE(search.itemText(IdSearchLabel), QString("Search pattern"));
                QCOMPARE(search.itemText(DidCancel), QString("&Cancel"));
                typeInto(search, IdSearchPattern, "Müll");
                QTest::keyClick(search.item(IdSearchPattern), Qt::Key_Return);
            });
            // No line is chosen beforehand, so the 0 expected below can only come from the search.
            CurrentIndex = -1;
            click(d, IdListSearch);
            QCOMPARE(d.listSelection(IdListLines), 0);  // compared in code page 850
        });
    }

    // Goes through the four ways to the editor one after the other: New, double-click, Enter and
    // the Edit button. Each step builds on the file the last one left, so their order must be
    // kept.
    void newEditAndEnterGoThroughTheEditor() {
        writeEvents({texted("a")});
        runList([](EventListDialog& d) {
            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.itemText(IdEditText), QString());
                typeInto(e, IdEditText, "neu");
                click(e, DidOk);
            });
            // The new event is appended and gets its date and time from the clock. The lines can
            // be compared right after the click because the editor has closed and the list has
            // been filled again by then.
            click(d, IdListNew);
            QCOMPARE(linesOf(d), (QStringList{"01.01.2001 10:00 a", "12.05.1998 14:30 neu"}));
            QCOMPARE(EventTable.size(), std::size_t{2});

            // A handler serves one window, so a new one is set before each step. Its first check
            // shows that the editor was opened on the right record.
            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.itemText(IdEditText), QString("neu"));
                typeInto(e, IdEditText, "geändert");
                click(e, DidOk);
            });
            doubleClickLine(d, 1);
            QCOMPARE(linesOf(d), (QStringList{"01.01.2001 10:00 a", "12.05.1998 14:30 geändert"}));

            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.itemText(IdEditText), QString("a"));
                click(e, DidCancel);
            });
            clickLine(d, 0);
            QTest::keyClick(listOf(d), Qt::Key_Return);
            // Enter has made the line the current one, and cancelling the editor leaves it so.
            QCOMPARE(CurrentIndex, 0);

            onModal<EventEditDialog>([](EventEditDialog& e) {
                QCOMPARE(e.itemText(IdEditText), QString("a"));
                typeInto(e, IdEditText, "b");
                click(e, DidOk);
            });
            clickLine(d, 0);
            click(d, IdListEdit);
            // The text has changed, but 01.01.2001 10:00 is still there: the editor took over the
            // date of the record and not that of the clock.
            QCOMPARE(linesOf(d), (QStringList{"01.01.2001 10:00 b", "12.05.1998 14:30 geändert"}));
        });
    }

    // An alert may mark a record while the editor is open. New and Edit purge
    // it afterwards; Enter and double-click only refill the list.
    void aRecordMarkedWhileTheEditorIsOpen_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("purged");
        QTest::newRow("new") << "new" << true;
        QTest::newRow("edit") << "edit" << true;
        QTest::newRow("enter") << "enter" << false;
    }
    // The handler plays the alert's part. While the editor is open it rewrites the file with "b"
    // marked and sets PurgePending, and the lines afterwards show what the list made of it.
    void aRecordMarkedWhileTheEditorIsOpen() {
        QFETCH(QString, way);
        QFETCH(bool, purged);
        writeEvents({texted("a"), texted("b")});
        runList([&](EventListDialog& d) {
            onModal<EventEditDialog>([](EventEditDialog& e) {
                writeEvents({texted("a"), marked(texted("b"))});
                PurgePending = 1;
                // Leaves by Cancel, so the purge cannot be a side effect of storing an edited
                // event.
                click(e, DidCancel);
            });
            // Edit and Enter need a chosen line, while New does without one. The line is "a", so
            // the chosen record is never the marked one.
            clickLine(d, 0);
            if (way == "new") click(d, IdListNew);
            if (way == "edit") click(d, IdListEdit);
            if (way == "enter") QTest::keyClick(listOf(d), Qt::Key_Return);
            if (purged) {
                QCOMPARE(linesOf(d), QStringList{"01.01.2001 10:00 a"});
                QCOMPARE(PurgePending, 0u);
            } else {
                // The record is still there and so is the flag: a later opening of the list can
                // carry out the purge.
                QCOMPARE(linesOf(d), (QStringList{"01.01.2001 10:00 a", "**.**.**** **:** Eintrag wird gelöscht!"}));
                QCOMPARE(PurgePending, 1u);
            }
        });
    }

    // The due check runs while the list is open; what its alert deletes or
    // moves shows at once, and the chosen line stays chosen.
    void anAlertsChangeShowsInTheOpenList_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("line");
        QTest::newRow("deleted") << 1 << false << "**.**.**** **:** Eintrag wird gelöscht!";
        QTest::newRow("moved") << 0 << true << "20.05.1998 14:30 b";
    }
    // Runs the due check by hand beside the open list, with a presenter that answers in place of
    // the user. In these rows the answer 1 deletes the event, and 0 with a changed day moves it.
    void anAlertsChangeShowsInTheOpenList() {
        QFETCH(int, answer);
        QFETCH(bool, moved);
        QFETCH(QString, line);
        // Due at exactly the minute the test's clock shows, while "a" and "c" lie in 2001, so the
        // check has just this one to report.
        const EventRecord due = makeEvent("b", 12, 5, 1998, 14, 30);
        writeEvents({texted("a"), due, texted("c")});
        runList([&](EventListDialog& d) {
            clickLine(d, 2);
            // The table is empty while the list is open, so it has to be loaded here for the check
            // to have records to go through.
            loadEvents(nullptr);
            DueCheckState state;
            AnsweringPresenter presenter(answer, [&](EventRecord& r) {
                if (moved) r.day = 20;
            });
            runDueCheck(state, now(), presenter, nullptr);
            // Polls, because the open list may take up the change only when the event loop runs.
            QTRY_COMPARE(d.listItemText(IdListLines, 1), line);
            QCOMPARE(d.listCount(IdListLines), 3);
            QCOMPARE(d.listSelection(IdListLines), 2);
        });
    }

    // Enter or Space on a button with the focus is that button; Enter on a
    // line is the line's; only Enter elsewhere would be OK's.
    void keysOnTheFocusedControl_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opens");  // the window that follows, or "closed"
        QTest::newRow("Enter on Suchen searches") << int(IdListSearch) << int(Qt::Key_Return) << "search";
        QTest::newRow("Space on Suchen searches") << int(IdListSearch) << int(Qt::Key_Space) << "search";
        QTest::newRow("Enter on Neu opens the editor") << int(IdListNew) << int(Qt::Key_Return) << "editor";
        QTest::newRow("Enter on a line edits it") << int(IdListLines) << int(Qt::Key_Return) << "editor";
        QTest::newRow("Enter on Ändern without a line says so")
            << int(IdListEdit) << int(Qt::Key_Return) << "FEHLER: Kein Termin angewählt!";
        QTest::newRow("Enter on Ok closes") << int(DidOk) << int(Qt::Key_Return) << "closed";
    }
    // Reduces each row to one word or message in seen: the window that opened, the alert that
    // came, or "closed". Handlers for both windows are set in advance, and the one that fires
    // names its window.
    void keysOnTheFocusedControl() {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(QString, opens);
        writeEvents({texted("a")});
        QString seen;
        onModal<SearchDialog>([&](SearchDialog& s) {
            seen = "search";
            click(s, DidCancel);
        });
        onModal<EventEditDialog>([&](EventEditDialog& e) {
            seen = "editor";
            click(e, DidCancel);
        });
        EventListDialog list(nullptr);
        // Uses runWith and not the helper above, which would press OK itself: in the last row the
        // key has already closed the list.
        runWith<EventListDialog>(list, [&](EventListDialog& d) {
            QVERIFY(tabTo(d, focus));
            // The focus alone chooses no line, so one is selected here for Enter to edit. The row
            // for Ändern leaves this out on purpose and gets the alert.
            if (focus == IdListLines) d.listSelect(IdListLines, 0);
            pressKey(Qt::Key(key));
            if (!messages_.shown.empty()) seen = QString::fromStdString(messages_.shown.front().text);
            if (!d.isVisible()) seen = "closed";
            // The other rows leave the list open, so it is closed here to end the run.
            if (d.isVisible()) click(d, DidOk);
        });
        QCOMPARE(seen, opens);
    }

    // Starts from a place beyond the upper left corner, expects the window at 0, 0, and then moves
    // it to 30, 40 to see which place is stored.
    void okStoresThePositionAndLoadsTheTableAndNothingElseCloses() {
        Settings s;
        s.listWindowPos.x = -100;
        s.listWindowPos.y = -7;
        writeSettingsFile(s);
        writeEvents({texted("a")});
        EventListDialog list(nullptr);
        int x = 1, y = 1;
        runWith<EventListDialog>(list, [&](EventListDialog& d) {
            x = frameX(&d);
            y = frameY(&d);
            // Neither the frame nor Escape may close the list. OK is the one way out, and it is
            // also what loads the table, as the next checks show.
            QVERIFY(!closeFromWindowManager(&d));
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            // The table must be empty as long as the list is open, so the one record found after
            // the run was loaded by OK.
            QVERIFY(EventTable.empty());
            moveFrameTo(&d, 30, 40);
            click(d, DidOk);
        });
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        QCOMPARE(EventTable.size(), std::size_t{1});
        const Settings after = readSettingsFile();
        // The place on closing counts, not the corrected one the window opened at.
        QCOMPARE(after.listWindowPos.x, 30);
        QCOMPARE(after.listWindowPos.y, 40);
    }

    void theMainWindowsDatesButtonOpensTheList() {
        // Switched off so that the list cannot open with the main window; the flag below can then
        // only be set by the button.
        AppSettings.listAtStart = 0;
        MainWindow window;
        window.open();
        bool opened = false;
        onModal<EventListDialog>([&](EventListDialog& d) {
            opened = true;
            click(d, DidOk);
        });
        click(window, IdMainDates);
        QVERIFY(opened);
        // The main window was opened without a run of its own, so the test closes it before the
        // object goes out of scope.
        window.dismiss(1);
    }

private:
    QTemporaryDir dir_;
    Recorder messages_;
};

QTEST_MAIN(EventListTest)
#include "event_list_test.moc"
