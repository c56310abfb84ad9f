// The template builder: layout in dialog units from the lower left, texts
// and mnemonics, keys and notifications, and each kind of control.
#include "platform/dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <iterator>
#include <set>
#include <vector>

#include "platform/list_box.h"
#include "platform/screen.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_dialog.h"

using namespace quillo;
using namespace quillo::guitest;
using namespace quillo::dialogtest;

namespace {

// The part of a picture of dark text on white that holds the text's ink.
QImage inkOf(const QImage& picture) {
    // Starts as a null rectangle, which a union ignores, so the first dark pel alone sets the box
    // and later ones only widen it. Without that, the box would always reach back to the corner at
    // 0,0.
    QRect ink;
    // Gray runs from 0 for black to 255 for white. Levels below 160 count as ink, so the faint
    // outer fringe of smoothed letters does not widen the box.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    // A picture without any dark pel leaves the rectangle null, and QImage then copies the whole
    // picture instead of an empty one.
    return picture.copy(ink);
}

}  // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table, and its namesake
// runs once for each row, fetching the columns by name. Most tests build a TestDialog of their
// own, act on it with real key and mouse events, and compare its log, a list of strings such as
// "command 2" or "control 70 Enter", with the exact sequence expected. Exact comparison also
// catches notifications that should not have come.
class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The tests close window after window. With Qt's default, the last one closing would ask
        // the application to quit, which could end the event loop of a later test.
        QApplication::setQuitOnLastWindowClosed(false);
        readScreenFacts();
    }

    // Runs after each test function and each data row, also after a failed one, so a help handler
    // set by one test does not reach the next.
    void cleanup() {
        setHelpRequestHandler(nullptr);
        readScreenFacts();
    }

    void layoutCountsFromTheLowerLeft() {
        const QFontMetrics metrics(QApplication::font());
        // A horizontal unit is a quarter of the average character width, a vertical one an eighth
        // of the font height. For a font 8 pels wide and 16 high both are 2 pels, and the 200 by
        // 120 unit dialog measures 400 by 240. They stay fractions until the final rounding, so
        // errors do not add up.
        const double xu = metrics.averageCharWidth() / 4.0, yu = metrics.height() / 8.0;
        TestDialog d;
        QCOMPARE(d.width(), qRound(200 * xu));
        QCOMPARE(d.height(), qRound(120 * yu));

        const QRect ok = d.item(DidOk)->geometry();
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the added 1.
        QCOMPARE(ok.bottom() + 1, d.height());  // y 0 ends at the bottom edge
        QCOMPARE(ok.left(), qRound(2 * xu));
        // Qt counts from the top, so a control's top is the dialog height less its y and its own
        // height: 120 - 0 - 14 = 106 units, or 212 pels with units of 2.
        QCOMPARE(ok.top(), qRound((120 - 14) * yu));
        QVERIFY(d.item(DidCancel)->geometry().left() > ok.right());

        // Higher y is higher up the window.
        const QRect count = d.item(IdCount)->geometry(), middle = d.item(IdMiddle)->geometry();
        // Here y is 104 and the height 8, which leaves 8 units above the control. It ends 16 units
        // down, and the next one starts 2 units below that.
        QCOMPARE(count.top(), qRound((120 - 104 - 8) * yu));
        QCOMPARE(count.bottom() + 1, middle.top() - qRound(2 * yu));
    }

    void dialogUnitsFollowTheFont() {
        const QFont original = QApplication::font();
        // A default QSize is -1 by -1, so the first dialog passes the growth check without a
        // special case.
        QSize previous;
        for (const int points : {7, 11, 20}) {
            QFont font = original;
            font.setPointSize(points);
            QApplication::setFont(font);
            const QFontMetrics metrics(font);
            // Built only after the application font is set, because the expected size comes from
            // the metrics of that font.
            TestDialog d;
            QCOMPARE(d.size(), QSize(qRound(200 * metrics.averageCharWidth() / 4.0),
                                     qRound(120 * metrics.height() / 8.0)));
            QVERIFY(d.width() > previous.width() && d.height() > previous.height());
            previous = d.size();
        }
        QApplication::setFont(original);
    }

    // Each row lists the languages to apply in order, 0 for German and 1 for English, and the
    // texts expected after the last one. An empty list checks the dialog as it was built.
    void relabel_data() {
        QTest::addColumn<QList<int>>("languages");
        QTest::addColumn<QStringList>("texts");  // title, 10, 11, 2, 22, 42, 95
        const QStringList german{"Quillo! - Prüfung", "Anzahl:", "Mitte", "&Abbruch", "&Neuer Termin", "&Aus",
                                 "Sprache / Language"};
        QTest::newRow("as built") << QList<int>{} << german;
        QTest::newRow("English; NotRelabelled and missing English stay German")
            << QList<int>{1}
            << QStringList{"Quillo! - Check",   "Number:", "Mitte", "&Cancel", "&Neuer Termin", "&off",
                           "Sprache / Language"};
        QTest::newRow("English, then German again") << QList<int>{1, 0} << german;
    }

    void relabel() {
        QFETCH(QList<int>, languages);
        QFETCH(QStringList, texts);
        TestDialog d;
        d.setItemText(IdText, "kept");
        for (const int language : languages) d.relabel(language);
        // The order here must match the order of the texts column, since the lists are compared
        // entry by entry.
        QCOMPARE(
            (QStringList{d.windowTitle(), d.itemText(IdCount), d.itemText(IdMiddle), d.itemText(DidCancel),
                         d.itemText(IdNew), d.itemText(IdOff), d.itemText(IdLanguageBox)}),
            texts);
        QCOMPARE(d.itemText(IdText), QString("kept"));  // fields are not relabelled
    }

    void relabelKeepsTextsTheCodeSet() {
        // As a dialog puts an event's line into a static, then relabels.
        TestDialog d;
        d.setItemText(IdCount, "7 Termine");
        d.setItemText(IdMiddle, "12.05.1998");
        d.setItemText(DidCancel, "&Zurück");
        // Going to English, back to German and to English again shows that a text set by the code
        // survives every switch, including the return to the language the dialog was built in. The
        // round ends in English, which is why the untouched control below must read "&off".
        for (const int language : {1, 0, 1}) {
            d.relabel(language);
            QCOMPARE((QStringList{d.itemText(IdCount), d.itemText(IdMiddle), d.itemText(DidCancel)}),
                     (QStringList{"7 Termine", "12.05.1998", "&Zurück"}));
        }
        QCOMPARE(d.itemText(IdOff), QString("&off"));  // the others are relabelled
    }

    // The separate null column is needed because QByteArray::constData() gives a pointer to an
    // empty string even for a null array, so the array alone could not pass a null pointer on.
    void mnemonics_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("qt");
        QTest::newRow("tilde marks the letter") << QByteArray("~Ok") << false << "&Ok";
        QTest::newRow("mid-word") << QByteArray("E~inen Tag") << false << "E&inen Tag";
        // Qt takes a single ampersand as the mnemonic mark, so a literal one has to be doubled.
        QTest::newRow("a literal ampersand") << QByteArray("Tom & Jerry") << false << "Tom && Jerry";
        QTest::newRow("double tilde is a tilde") << QByteArray("a~~b") << false << "a~b";
        QTest::newRow("umlauts survive") << QByteArray("Gr\xc3\xb6\xc3\x9f~e") << false << "Größ&e";
        QTest::newRow("no text") << QByteArray() << true << "";
    }

    void mnemonics() {
        QFETCH(QByteArray, text);
        QFETCH(bool, null);
        QFETCH(QString, qt);
        QCOMPARE(mnemonicText(null ? nullptr : text.constData()), qt);
    }

    void mnemonicKeyClicksTheControl() {
        TestDialog d;
        QVERIFY(shown(d));
        pressKey(Qt::Key_T, Qt::AltModifier, &d);
        // Qt answers a mnemonic with an animated click that switches the box a moment later, so
        // the check polls instead of looking once.
        QTRY_VERIFY(d.isChecked(IdSound));
        QCOMPARE(d.log, (QStringList{"init", "control 30 Clicked"}));
    }

    void onlyDismissEndsTheDialog() {
        TestDialog d;
        // Only the command of the OK button may end this dialog; the log shows that the other
        // attempts arrive as commands or requests and leave it open.
        d.dismissOn = {DidOk};
        QStringList seen;
        // run() does not return until the dialog ends, so the steps are queued beforehand and
        // carried out inside its event loop. What they find is collected in a list and compared
        // afterwards.
        QTimer::singleShot(0, &d, [&] {
            pressKey(Qt::Key_Escape, Qt::NoModifier, &d);
            seen << QString("escape: open %1").arg(d.isVisible());
            QDialog& base = d;  // as other code would call them
            base.reject();
            base.accept();
            seen << QString("reject, accept: open %1").arg(d.isVisible());
            const bool closed = closeFromWindowManager(&d);
            seen << QString("close: closed %1, open %2").arg(closed).arg(d.isVisible());
            // The step that lets run() return. The click goes the way of a real one and shows up
            // as the last log entry, "command 1".
            d.widget<QPushButton>(DidOk)->click();
        });
        QCOMPARE(d.run(), DidOk);
        QCOMPARE(seen, (QStringList{"escape: open 1", "reject, accept: open 1", "close: closed 0, open 1"}));
        QCOMPARE(d.log, (QStringList{"init", "command 2", "command 2", "close request", "command 1"}));
        QVERIFY(!d.isVisible());
    }

    void closeFromCodeCloses() {
        // As when the application quits: it closes its windows from code.
        TestDialog d;
        QVERIFY(shown(d));
        // Unlike a close from the window manager in the test above, close() succeeds at once and
        // leaves no "close request" in the log.
        QVERIFY(d.close());
        QVERIFY(!d.isVisible());
        QCOMPARE(d.log, QStringList{"init"});
    }

    void dismissWhileOpeningNeverShows() {
        TestDialog d;
        bool everShown = false;
        // Queued before run(), so that it looks at the dialog in the first event loop that turns,
        // whether that is inside run() or the one below.
        QTimer::singleShot(0, &d, [&] { everShown = d.isVisible(); });
        d.onInit = [](TestDialog& self) { self.dismiss(7); };
        QCOMPARE(d.run(), 7);
        // If run() returned without handling events, the timer has not fired yet. Without this
        // call everShown could stay false merely because nobody had looked.
        QCoreApplication::processEvents();
        QVERIFY(!everShown && !d.isVisible());
        QCOMPARE(d.log, QStringList{"init"});
    }

    // Each row sets the focus, presses one key and gives the full log expected from it. An empty
    // list means the key must have no effect, which differs from falling through to some other
    // button.
    void keys_data() {
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QStringList>("log");
        const int enter = Qt::Key_Return, escape = Qt::Key_Escape;
        QTest::newRow("Enter in an entry field: default button")
            << true << int(IdText) << enter << true << QStringList{"command 1"};
        QTest::newRow("Enter on another push button: that button")
            << true << int(DidCancel) << enter << true << QStringList{"command 2"};
        QTest::newRow("keypad Enter on another push button: that button")
            << true << int(IdNew) << int(Qt::Key_Enter) << true << QStringList{"command 22"};
        QTest::newRow("Enter on the default button itself")
            << true << int(DidOk) << enter << true << QStringList{"command 1"};
        QTest::newRow("Enter on a check box: default button")
            << true << int(IdSound) << enter << true << QStringList{"command 1"};
        // The single entry also shows that the spin button sent no "Changed" of its own before the
        // default button took the key.
        QTest::newRow("Enter in a spin button: default button, no change")
            << true << int(IdYear) << enter << true << QStringList{"command 1"};
        QTest::newRow("keypad Enter in a drop-down: default button")
            << true << int(IdParts) << int(Qt::Key_Enter) << true << QStringList{"command 1"};
        QTest::newRow("Enter in a list box: its own Enter")
            << true << int(IdList) << enter << true << QStringList{"control 70 Enter"};
        // A disabled default button must swallow the key: no command is sent, and no other button
        // steps in for it.
        QTest::newRow("Enter with the default button disabled: nothing")
            << true << int(IdText) << enter << false << QStringList{};
        QTest::newRow("no default, Enter in an entry field: nothing")
            << false << int(IdText) << enter << true << QStringList{};
        QTest::newRow("no default, Enter on a check box: nothing")
            << false << int(IdSound) << enter << true << QStringList{};
        QTest::newRow("no default, Enter on a push button: that button")
            << false << int(DidCancel) << enter << true << QStringList{"command 2"};
        QTest::newRow("no default, Enter in a list box: its own Enter")
            << false << int(IdList) << enter << true << QStringList{"control 70 Enter"};
        // Escape has to work from every kind of control tried here, also from those that handle
        // keys themselves, such as the list, the grid and the drop-down.
        for (const int focus :
             {int(IdText), int(IdYear), int(IdList), int(IdGrid), int(IdParts), int(DidOk)}) {
            QTest::addRow("Escape from control %d: cancel", focus)
                << true << focus << escape << true << QStringList{"command 2"};
        }
    }

    void keys() {
        QFETCH(bool, withDefault);
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(bool, okEnabled);
        QFETCH(QStringList, log);
        TestDialog d(withDefault ? Template : NoDefaultTemplate);
        QVERIFY(shown(d));
        d.enableItem(DidOk, okEnabled);
        d.item(focus)->setFocus();
        // Makes sure the control really took the focus. Otherwise the key would go elsewhere and
        // the row would test something other than its name says.
        QCOMPARE(QApplication::focusWidget(), d.item(focus));
        // Drops "init" and anything the preparation caused, so the log holds the effect of the key
        // alone.
        d.log.clear();
        pressKey(Qt::Key(key), Qt::NoModifier, &d);
        QCOMPARE(d.log, log);
        // The commands are logged, but no dismissal was asked for, so the dialog must still be
        // open.
        QVERIFY(d.isVisible());
    }

    void spaceOnAButtonPressesIt() {
        TestDialog d;
        QVERIFY(shown(d));
        d.item(DidCancel)->setFocus();
        d.log.clear();
        pressKey(Qt::Key_Space, Qt::NoModifier, &d);
        QCOMPARE(d.log, QStringList{"command 2"});
    }

    void radioButtonsGroupByRuns() {
        TestDialog d;
        QVERIFY(shown(d));
        d.setChecked(IdOff, true);
        d.setChecked(IdGerman, true);
        auto click = [&](int id) {
            // Aims near the left edge, at the round mark. A radio button reacts only on its mark
            // and label, so the middle of a wide control might miss both.
            QTest::mouseClick(d.item(id), Qt::LeftButton, {}, QPoint(6, d.item(id)->height() / 2));
        };
        click(IdEnglish);
        // Choosing English clears German but leaves Off alone: the two pairs are separate groups.
        // The click on On below shows the same the other way round.
        QCOMPARE((QList<bool>{d.isChecked(IdGerman), d.isChecked(IdEnglish), d.isChecked(IdOff),
                              d.isChecked(IdOn)}),
                 (QList<bool>{false, true, true, false}));
        click(IdOn);
        QCOMPARE((QList<bool>{d.isChecked(IdEnglish), d.isChecked(IdOff), d.isChecked(IdOn)}),
                 (QList<bool>{true, false, true}));
        QCOMPARE(d.log, (QStringList{"init", "control 41 Clicked", "control 43 Clicked"}));

        // The code can leave a group with no button checked, as at opening.
        d.setChecked(IdEnglish, false);
        // Qt refuses to uncheck the chosen button of an exclusive group by a plain
        // setChecked(false), so the dialog has to get round that. The log staying at 3 entries
        // shows that the change is not notified.
        QVERIFY(!d.isChecked(IdGerman) && !d.isChecked(IdEnglish));
        QCOMPARE(d.log.size(), 3);
    }

    void spinButtons_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("afterTyping");
        QTest::newRow("read-only field ignores typing") << int(IdWorms) << "25" << 20;
        QTest::newRow("ordinary field takes typing") << int(IdYear) << "25" << 25;
    }

    void spinButtons() {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(int, afterTyping);
        TestDialog d;
        QVERIFY(shown(d));
        d.setSpinRange(id, 1, 300);
        d.setSpinValue(id, 20);
        QCOMPARE(d.log, QStringList{"init"});  // values from the code are not notified

        auto* spin = d.widget<QSpinBox>(id);
        spin->setFocus();
        // Selecting the old value makes the digits replace it. Otherwise they would be added to
        // "20" and the result would be out of range.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        QCOMPARE(d.spinValue(id), afterTyping);
        d.log.clear();
        QTest::keyClick(spin, Qt::Key_Up);  // the arrows work either way
        QCOMPARE(d.spinValue(id), afterTyping + 1);
        // The log was cleared after the typing, so one key press must give exactly one
        // notification.
        QCOMPARE(d.log, QStringList{QString("control %1 Changed").arg(id)});
        // A value beyond the range set above is brought to its upper end, 300, and not refused.
        d.setSpinValue(id, 400);
        QCOMPARE(d.spinValue(id), 300);
    }

    void entryFields() {
        TestDialog d;
        QVERIFY(shown(d));
        auto* text = d.widget<QLineEdit>(IdText);
        text->setFocus();
        QTest::keyClicks(text, QString(40, 'x'));
        QCOMPARE(d.itemText(IdText).size(), 32);  // the limit until the dialog sets one

        d.setItemText(IdText, "");
        d.setTextLimit(IdText, 5);
        d.log.clear();
        QTest::keyClicks(text, "abcdefg");
        QCOMPARE(d.itemText(IdText), QString("abcde"));
        // Seven keys are typed but only five characters fit. Each accepted one gives a "Changed",
        // the two refused ones give none.
        QCOMPARE(d.log.size(), 5);
        QVERIFY(d.log.front() == "control 60 Changed");
        d.setItemText(IdText, "from code");
        QCOMPARE(d.log.size(), 5);

        auto* secret = d.widget<QLineEdit>(IdSecret);
        secret->setFocus();
        QTest::keyClicks(secret, "geheim");
        QCOMPARE(d.itemText(IdSecret), QString("geheim"));
        // The dialog hands out the real text, while the field shows only substitutes for it.
        QVERIFY(!secret->displayText().contains("geheim"));
    }

    void listBox() {
        TestDialog d;
        QVERIFY(shown(d));
        for (const char* line : {"erste", "zweite", "dritte"}) d.listAppend(IdList, line);
        d.listAppend(IdList, QString(300, 'w'));
        QCOMPARE(d.listCount(IdList), 4);
        // Rows count from 0 and -1 stands for no selection; adding lines must not select one.
        QCOMPARE(d.listSelection(IdList), -1);
        d.listSelect(IdList, 1);
        QCOMPARE(d.listSelection(IdList), 1);
        QCOMPARE(d.log, QStringList{"init"});

        auto* list = d.widget<QAbstractItemView>(IdList);
        // visualRect() answers in coordinates of the viewport, so the clicks below go to the
        // viewport and not to the list itself.
        auto rowCentre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        d.log.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
        QCOMPARE(d.listSelection(IdList), 2);
        QCOMPARE(d.log, QStringList{"control 70 Selected"});
        d.log.clear();
        doubleClick(list->viewport(), rowCentre(0));
        QCOMPARE(d.listSelection(IdList), 0);
        // The first press of a double-click selects the row, so "Selected" is in the log as well,
        // but "Enter" must be the last entry.
        QCOMPARE(d.log.last(), QString("control 70 Enter"));
        QVERIFY(d.log.contains("control 70 Selected"));
        QCOMPARE(d.listItemText(IdList, 1), QString("zweite"));

        // The scroll range is worked out when the list lays itself out, which may be after the
        // line was added, so this waits for it.
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);  // the long line scrolls, it is not cut
        QCOMPARE(d.listItemText(IdList, 3).size(), 300);
        d.log.clear();
        d.listClear(IdList);
        QCOMPARE(d.listCount(IdList), 0);
        // Row 0 was still selected, so clearing also removes a selection, and even that must not
        // be notified.
        QCOMPARE(d.log, QStringList{});
    }

    // Every line is drawn whole: a row is as high as the font's letters with
    // their accents, so the dots of a capital umlaut are not cut off at the
    // row's top edge. Each row, as the list shows it, is compared pel by pel
    // with the same line drawn on its own.
    void listLinesKeepTheirAccents() {
        QWidget window;
        window.resize(400, 200);
        ListBox list(&window);
        list.setGeometry(window.rect());
        const QStringList lines{"12.05.1998 14:30 Zahnarzt, Praxis am Markt", "12.05.1998 14:30 Öl wechseln",
                                "--.--.---- --:-- Übergabe", "17.05.2001 --:-- Ärztin, Jg. Ångström"};
        list.setLines(lines);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Grabs the viewport, so that the rectangles from visualRect() fit the picture without an
        // offset.
        const QImage shown = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QFontMetrics metrics(list.font());
        for (int row = 0; row < lines.size(); ++row) {
            const QString& line = lines[row];
            const QRect place = list.visualRect(list.model()->index(row, 0));
            QVERIFY2(place.height() > 0, qPrintable(line));
            // Trimming to the ink drops the row's margins, so only the shapes of the letters are
            // compared and not where they stand.
            const QImage inRow = inkOf(shown.copy(place));

            // Alone: on a page with room above and below.
            QImage page(metrics.horizontalAdvance(line) + 40, 4 * metrics.height(), QImage::Format_RGB32);
            // A new QImage holds undefined pels until it is filled, and stray dark ones would
            // count as ink.
            page.fill(Qt::white);
            {
                // The inner block ends the painter before the page is read.
                QPainter p(&page);
                p.setFont(list.font());
                p.setPen(Qt::black);
                // The y given to drawText is the baseline. Two font heights down on a page of four
                // leaves room for accents above and descenders below.
                p.drawText(20, 2 * metrics.height(), line);
            }
            const QImage alone = inkOf(page);
            // A cut accent makes the ink in the row lower than the ink alone, so this catches it
            // first. Equal sizes also let the loop below read both pictures at the same
            // coordinates.
            QVERIFY2(inRow.size() == alone.size(),
                     qPrintable(QString("%1: ink %2x%3 in the row, %4x%5 alone")
                                    .arg(line)
                                    .arg(inRow.width())
                                    .arg(inRow.height())
                                    .arg(alone.width())
                                    .arg(alone.height())));
            int differing = 0;
            // Smoothing may differ a little with the position, so gray levels up to 64 apart pass:
            // 100 against 164 is accepted, 100 against 165 counts as differing.
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x)
                    if (std::abs(qGray(inRow.pixel(x, y)) - qGray(alone.pixel(x, y))) > 64) ++differing;
            QVERIFY2(differing == 0, qPrintable(QString("%1: %2 pels differ").arg(line).arg(differing)));
        }
    }

    void dropDownStartsWithoutSelection() {
        TestDialog d;
        for (const char* entry : {"Random", "4", "8"}) d.listAppend(IdParts, entry);
        // A QComboBox selects its first entry by itself when it is filled from empty, so having no
        // selection here is something the dialog must see to.
        QCOMPARE(d.listSelection(IdParts), -1);
        d.listSelect(IdParts, 2);
        QCOMPARE(d.listSelection(IdParts), 2);
        QCOMPARE(d.itemText(IdParts), QString("8"));
        QVERIFY(!d.widget<QComboBox>(IdParts)->isEditable());
        // Even "init" is missing, because this dialog is never shown; neither filling nor
        // selecting is notified.
        QCOMPARE(d.log, QStringList{});
        // The template's height is the open list's; the closed box sits at its top.
        const QRect box = d.item(IdParts)->geometry();
        // The entry has y 40 and height 36, so its top lies 120 - 40 - 36 = 44 units down, 88 pels
        // with a font 16 pels high.
        QCOMPARE(box.top(), qRound((120 - 40 - 36) * QFontMetrics(QApplication::font()).height() / 8.0));
        QVERIFY(box.height() < qRound(36 * QFontMetrics(QApplication::font()).height() / 8.0));
    }

    void valueSet() {
        constexpr int Rows = 7, Columns = 6;
        TestDialog d;
        QVERIFY(shown(d));
        d.valueSetSetSize(IdGrid, Rows, Columns);
        // Rows and columns count from 1, and 0,0 stands for no cell. All cells start blank and
        // disabled; only 2,3 and 2,5 are then opened, which leaves a gap between them for the
        // arrow keys.
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Columns; ++c) {
                d.valueSetSetText(IdGrid, r, c, " ");
                d.valueSetEnableCell(IdGrid, r, c, false);
            }
        d.valueSetSetText(IdGrid, 2, 3, "16");
        d.valueSetEnableCell(IdGrid, 2, 3, true);
        d.valueSetSetText(IdGrid, 2, 5, "30");
        d.valueSetEnableCell(IdGrid, 2, 5, true);
        QCOMPARE(d.valueSetText(IdGrid, 2, 3), QString("16"));
        QCOMPARE(d.log, QStringList{"init"});

        QWidget* grid = d.item(IdGrid);
        auto at = [&](int r, int c) { return cellCentre(grid, Rows, Columns, r, c); };
        d.log.clear();
        QTest::mouseClick(grid, Qt::LeftButton, {}, at(1, 1));  // disabled: no choice
        QCOMPARE(d.valueSetSelection(IdGrid), ValueSetCell{});
        QCOMPARE(d.log, QStringList{});
        QTest::mouseClick(grid, Qt::LeftButton, {}, at(2, 3));
        QCOMPARE(d.valueSetSelection(IdGrid), (ValueSetCell{2, 3}));
        QCOMPARE(d.log, QStringList{"control 80 Selected"});

        d.log.clear();
        QTest::keyClick(grid, Qt::Key_Right);  // over the disabled 2,4 to the next enabled cell
        QCOMPARE(d.valueSetSelection(IdGrid), (ValueSetCell{2, 5}));
        QTest::keyClick(grid, Qt::Key_Down);  // nothing enabled below: stays
        QCOMPARE(d.valueSetSelection(IdGrid), (ValueSetCell{2, 5}));
        pressKey(Qt::Key_Return, Qt::NoModifier, grid);
        // Three keys but two entries: Right moved the selection, Down found no cell to go to and
        // stayed silent, and Return chose the cell.
        QCOMPARE(d.log, (QStringList{"control 80 Selected", "control 80 Enter"}));

        d.log.clear();
        doubleClick(grid, at(2, 3));
        QCOMPARE(d.valueSetSelection(IdGrid), (ValueSetCell{2, 3}));
        QCOMPARE(d.log.last(), QString("control 80 Enter"));

        // The code may select a disabled cell (today without events); Enter
        // and double-clicks on it are not choices.
        d.valueSetSelect(IdGrid, 6, 1);
        QCOMPARE(d.valueSetSelection(IdGrid), (ValueSetCell{6, 1}));
        d.log.clear();
        grid->setFocus();
        pressKey(Qt::Key_Return, Qt::NoModifier, grid);
        doubleClick(grid, at(6, 1));
        // The log stays empty for Return too, so the key is not passed on to the default button
        // when the cell cannot be chosen.
        QCOMPARE(d.log, QStringList{});
        QVERIFY(d.isVisible());

        // Disabled cells look flat, enabled ones like a field that takes input.
        d.valueSetSelect(IdGrid, 0, 0);
        const QImage image = grid->grab().toImage();
        // Samples 3 pels inside the upper left corner of a cell, clear of the text in its middle.
        // In a grid 240 by 140 the cells are 40 by 20, and the point lies 17 left of and 7 above
        // the centre.
        auto background = [&](int r, int c) {
            return image.pixelColor(
                at(r, c) - QPoint(grid->width() / (2 * Columns) - 3, grid->height() / (2 * Rows) - 3));
        };
        QCOMPARE(background(2, 5), grid->palette().color(QPalette::Base));
        QCOMPARE(background(3, 3), grid->palette().color(QPalette::Window));
        // If the palette gave both roles one colour, the two comparisons above would pass without
        // telling enabled from disabled cells.
        QVERIFY(grid->palette().color(QPalette::Base) != grid->palette().color(QPalette::Window));
    }

};

// Supplies main(), which creates the application object and runs the slots. The class is defined
// in this source file and not in a header, so its generated moc code has to be included after it.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
