// The template builder and the window helpers: layout in dialog units from
// the lower left, texts and mnemonics, keys and notifications, the value
// set, placing windows in screen coordinates from the bottom, message boxes.
#include "platform/dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <iterator>
#include <set>
#include <vector>

#include "platform/message_box.h"
#include "platform/screen.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

enum : int {
    IdCount = 10,
    IdMiddle = 11,
    IdNew = 22,
    IdSound = 30,
    IdGerman = 40,
    IdEnglish = 41,
    IdOff = 42,
    IdOn = 43,
    IdWorms = 50,
    IdYear = 51,
    IdText = 60,
    IdSecret = 61,
    IdList = 70,
    IdGrid = 80,
    IdParts = 90,
    IdLanguageBox = 95,
};

// {id, kind, x, y, cx, cy, German, English, style}; the dialog is 200 x 120.
const ControlTemplate Controls[] = {
    {IdCount, ControlKind::StaticLeft, 4, 104, 40, 8, "Anzahl:", "Number:"},
    {IdMiddle, ControlKind::StaticCentreBoth, 4, 94, 40, 8, "Mitte", nullptr},
    {IdLanguageBox, ControlKind::GroupBox, 100, 96, 96, 22, "Sprache / Language", nullptr},
    {IdGerman, ControlKind::RadioButton, 104, 99, 44, 10, "~Deutsch", nullptr, Group},
    {IdEnglish, ControlKind::RadioButton, 150, 99, 44, 10, "~English", nullptr},
    {IdOff, ControlKind::RadioButton, 104, 84, 44, 10, "~Aus", "~off", Group},
    {IdOn, ControlKind::RadioButton, 150, 84, 44, 10, "A~n", "o~n"},
    {IdSound, ControlKind::CheckBox, 4, 80, 60, 10, "~Ton", "~Sound"},
    {IdWorms, ControlKind::SpinButton, 4, 64, 30, 12, nullptr, nullptr, ReadOnly},
    {IdYear, ControlKind::SpinButton, 40, 64, 40, 12, nullptr, nullptr},
    {IdParts, ControlKind::DropDown, 100, 40, 48, 36, nullptr, nullptr},
    {IdText, ControlKind::EntryField, 4, 50, 90, 8, nullptr, nullptr},
    {IdSecret, ControlKind::EntryField, 150, 64, 46, 8, nullptr, nullptr, Password},
    {IdList, ControlKind::ListBox, 4, 18, 90, 28, nullptr, nullptr},
    {IdGrid, ControlKind::ValueSet, 100, 16, 96, 24, nullptr, nullptr},
    {DidOk, ControlKind::PushButton, 2, 0, 40, 14, "~Ok", nullptr, Default},
    {DidCancel, ControlKind::PushButton, 44, 0, 40, 14, "~Abbruch", "~Cancel"},
    {IdNew, ControlKind::PushButton, 86, 0, 60, 14, "~Neuer Termin", "~New event", NotRelabelled},
};
const DialogTemplate Template{
    1900, 20, 30, 200, 120, "Quillo! - Prüfung", "Quillo! - Check", TitleBar | SystemMenu, Controls};

// The same dialog with no default button.
const std::vector<ControlTemplate> NoDefaultControls = [] {
    std::vector<ControlTemplate> controls(std::begin(Controls), std::end(Controls));
    for (ControlTemplate& c : controls) c.style &= ~std::uint32_t{Default};
    return controls;
}();
const DialogTemplate NoDefaultTemplate{
    1901, 20, 30, 200, 120, "Quillo! - Prüfung", "Quillo! - Check", TitleBar | SystemMenu, NoDefaultControls};

const ControlTemplate LoneButton[] = {
    {DidOk, ControlKind::PushButton, 0, 0, 30, 14, "~Ok", nullptr, Default}};

QString notifyName(Notify n) {
    switch (n) {
    case Notify::Clicked: return "Clicked";
    case Notify::Changed: return "Changed";
    case Notify::Selected: return "Selected";
    case Notify::Enter: return "Enter";
    }
    return {};
}

// Writes down everything the builder hands to a dialog's handlers.
class TestDialog : public Dialog {
public:
    explicit TestDialog(const DialogTemplate& t = Template, QWidget* owner = nullptr) : Dialog(t, owner) {}

    QStringList log;
    QList<bool> activations;
    std::set<int> dismissOn;  // commands that end the dialog with their id
    std::function<void(TestDialog&)> onInit;

    template <typename W>
    W* widget(int id) const {
        return qobject_cast<W*>(item(id));
    }

protected:
    void initDialog() override {
        log << "init";
        if (onInit) onInit(*this);
    }
    void command(int id) override {
        log << QString("command %1").arg(id);
        if (dismissOn.count(id) != 0) dismiss(id);
    }
    void control(int id, Notify n) override { log << QString("control %1 %2").arg(id).arg(notifyName(n)); }
    void activated(bool active) override { activations << active; }
    void closeRequest() override { log << "close request"; }
};

// Answers the next modal box: `inspect` looks at it, then its first button is clicked.
void answerModal(std::function<void(QMessageBox*)> inspect) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->deleteLater();
        timer->stop();
        inspect(box);
        if (!box->buttons().isEmpty()) box->buttons().front()->click();
    });
    timer->start(10);
}

}  // namespace

class DialogTest : public QObject {
    Q_OBJECT

    // Opens `d` modeless and waits until it is the active window.
    static bool shown(TestDialog& d) {
        d.open();
        return QTest::qWaitForWindowActive(&d);
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        readScreenFacts();
    }

    void cleanup() {
        setHelpRequestHandler(nullptr);
        readScreenFacts();
    }

    void layoutCountsFromTheLowerLeft() {
        const QFontMetrics metrics(QApplication::font());
        const double xu = metrics.averageCharWidth() / 4.0, yu = metrics.height() / 8.0;
        TestDialog d;
        QCOMPARE(d.width(), qRound(200 * xu));
        QCOMPARE(d.height(), qRound(120 * yu));

        const QRect ok = d.item(DidOk)->geometry();
        QCOMPARE(ok.bottom() + 1, d.height());  // y 0 ends at the bottom edge
        QCOMPARE(ok.left(), qRound(2 * xu));
        QCOMPARE(ok.top(), qRound((120 - 14) * yu));
        QVERIFY(d.item(DidCancel)->geometry().left() > ok.right());

        // Higher y is higher up the window.
        const QRect count = d.item(IdCount)->geometry(), middle = d.item(IdMiddle)->geometry();
        QCOMPARE(count.top(), qRound((120 - 104 - 8) * yu));
        QCOMPARE(count.bottom() + 1, middle.top() - qRound(2 * yu));
    }

    void dialogUnitsFollowTheFont() {
        const QFont original = QApplication::font();
        QSize previous;
        for (const int points : {7, 11, 20}) {
            QFont font = original;
            font.setPointSize(points);
            QApplication::setFont(font);
            const QFontMetrics metrics(font);
            TestDialog d;
            QCOMPARE(d.size(), QSize(qRound(200 * metrics.averageCharWidth() / 4.0),
                                     qRound(120 * metrics.height() / 8.0)));
            QVERIFY(d.width() > previous.width() && d.height() > previous.height());
            previous = d.size();
        }
        QApplication::setFont(original);
    }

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
        for (const int language : {1, 0, 1}) {
            d.relabel(language);
            QCOMPARE((QStringList{d.itemText(IdCount), d.itemText(IdMiddle), d.itemText(DidCancel)}),
                     (QStringList{"7 Termine", "12.05.1998", "&Zurück"}));
        }
        QCOMPARE(d.itemText(IdOff), QString("&off"));  // the others are relabelled
    }

    void mnemonics_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("qt");
        QTest::newRow("tilde marks the letter") << QByteArray("~Ok") << false << "&Ok";
        QTest::newRow("mid-word") << QByteArray("E~inen Tag") << false << "E&inen Tag";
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
        QTRY_VERIFY(d.isChecked(IdSound));
        QCOMPARE(d.log, (QStringList{"init", "control 30 Clicked"}));
    }

    void onlyDismissEndsTheDialog() {
        TestDialog d;
        d.dismissOn = {DidOk};
        QStringList seen;
        QTimer::singleShot(0, &d, [&] {
            pressKey(Qt::Key_Escape, Qt::NoModifier, &d);
            seen << QString("escape: open %1").arg(d.isVisible());
            QDialog& base = d;  // as other code would call them
            base.reject();
            base.accept();
            seen << QString("reject, accept: open %1").arg(d.isVisible());
            const bool closed = closeFromWindowManager(&d);
            seen << QString("close: closed %1, open %2").arg(closed).arg(d.isVisible());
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
        QVERIFY(d.close());
        QVERIFY(!d.isVisible());
        QCOMPARE(d.log, QStringList{"init"});
    }

    void dismissWhileOpeningNeverShows() {
        TestDialog d;
        bool everShown = false;
        QTimer::singleShot(0, &d, [&] { everShown = d.isVisible(); });
        d.onInit = [](TestDialog& self) { self.dismiss(7); };
        QCOMPARE(d.run(), 7);
        QCoreApplication::processEvents();
        QVERIFY(!everShown && !d.isVisible());
        QCOMPARE(d.log, QStringList{"init"});
    }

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
        QTest::newRow("Enter in a spin button: default button, no change")
            << true << int(IdYear) << enter << true << QStringList{"command 1"};
        QTest::newRow("keypad Enter in a drop-down: default button")
            << true << int(IdParts) << int(Qt::Key_Enter) << true << QStringList{"command 1"};
        QTest::newRow("Enter in a list box: its own Enter")
            << true << int(IdList) << enter << true << QStringList{"control 70 Enter"};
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
        QCOMPARE(QApplication::focusWidget(), d.item(focus));
        d.log.clear();
        pressKey(Qt::Key(key), Qt::NoModifier, &d);
        QCOMPARE(d.log, log);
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
            QTest::mouseClick(d.item(id), Qt::LeftButton, {}, QPoint(6, d.item(id)->height() / 2));
        };
        click(IdEnglish);
        QCOMPARE((QList<bool>{d.isChecked(IdGerman), d.isChecked(IdEnglish), d.isChecked(IdOff),
                              d.isChecked(IdOn)}),
                 (QList<bool>{false, true, true, false}));
        click(IdOn);
        QCOMPARE((QList<bool>{d.isChecked(IdEnglish), d.isChecked(IdOff), d.isChecked(IdOn)}),
                 (QList<bool>{true, false, true}));
        QCOMPARE(d.log, (QStringList{"init", "control 41 Clicked", "control 43 Clicked"}));

        // The code can leave a group with no button checked, as at opening.
        d.setChecked(IdEnglish, false);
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
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        QCOMPARE(d.spinValue(id), afterTyping);
        d.log.clear();
        QTest::keyClick(spin, Qt::Key_Up);  // the arrows work either way
        QCOMPARE(d.spinValue(id), afterTyping + 1);
        QCOMPARE(d.log, QStringList{QString("control %1 Changed").arg(id)});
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
        QCOMPARE(d.log.size(), 5);
        QVERIFY(d.log.front() == "control 60 Changed");
        d.setItemText(IdText, "from code");
        QCOMPARE(d.log.size(), 5);

        auto* secret = d.widget<QLineEdit>(IdSecret);
        secret->setFocus();
        QTest::keyClicks(secret, "geheim");
        QCOMPARE(d.itemText(IdSecret), QString("geheim"));
        QVERIFY(!secret->displayText().contains("geheim"));
    }

    void listBox() {
        TestDialog d;
        QVERIFY(shown(d));
        for (const char* line : {"erste", "zweite", "dritte"}) d.listAppend(IdList, line);
        d.listAppend(IdList, QString(300, 'w'));
        QCOMPARE(d.listCount(IdList), 4);
        QCOMPARE(d.listSelection(IdList), -1);
        d.listSelect(IdList, 1);
        QCOMPARE(d.listSelection(IdList), 1);
        QCOMPARE(d.log, QStringList{"init"});

        auto* list = d.widget<QAbstractItemView>(IdList);
        auto rowCentre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        d.log.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
        QCOMPARE(d.listSelection(IdList), 2);
        QCOMPARE(d.log, QStringList{"control 70 Selected"});
        d.log.clear();
        doubleClick(list->viewport(), rowCentre(0));
        QCOMPARE(d.listSelection(IdList), 0);
        QCOMPARE(d.log.last(), QString("control 70 Enter"));
        QVERIFY(d.log.contains("control 70 Selected"));
        QCOMPARE(d.listItemText(IdList, 1), QString("zweite"));

        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);  // the long line scrolls, it is not cut
        QCOMPARE(d.listItemText(IdList, 3).size(), 300);
        d.log.clear();
        d.listClear(IdList);
        QCOMPARE(d.listCount(IdList), 0);
        QCOMPARE(d.log, QStringList{});
    }

    void dropDownStartsWithoutSelection() {
        TestDialog d;
        for (const char* entry : {"Random", "4", "8"}) d.listAppend(IdParts, entry);
        QCOMPARE(d.listSelection(IdParts), -1);
        d.listSelect(IdParts, 2);
        QCOMPARE(d.listSelection(IdParts), 2);
        QCOMPARE(d.itemText(IdParts), QString("8"));
        QVERIFY(!d.widget<QComboBox>(IdParts)->isEditable());
        QCOMPARE(d.log, QStringList{});
        // The template's height is the open list's; the closed box sits at its top.
        const QRect box = d.item(IdParts)->geometry();
        QCOMPARE(box.top(), qRound((120 - 40 - 36) * QFontMetrics(QApplication::font()).height() / 8.0));
        QVERIFY(box.height() < qRound(36 * QFontMetrics(QApplication::font()).height() / 8.0));
    }

    void valueSet() {
        constexpr int Rows = 7, Columns = 6;
        TestDialog d;
        QVERIFY(shown(d));
        d.valueSetSetSize(IdGrid, Rows, Columns);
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
        QCOMPARE(d.log, QStringList{});
        QVERIFY(d.isVisible());

        // Disabled cells look flat, enabled ones like a field that takes input.
        d.valueSetSelect(IdGrid, 0, 0);
        const QImage image = grid->grab().toImage();
        auto background = [&](int r, int c) {
            return image.pixelColor(
                at(r, c) - QPoint(grid->width() / (2 * Columns) - 3, grid->height() / (2 * Rows) - 3));
        };
        QCOMPARE(background(2, 5), grid->palette().color(QPalette::Base));
        QCOMPARE(background(3, 3), grid->palette().color(QPalette::Window));
        QVERIFY(grid->palette().color(QPalette::Base) != grid->palette().color(QPalette::Window));
    }

    void frameStyles_data() {
        QTest::addColumn<uint>("frame");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("title bar only") << uint(TitleBar) << false << true << false;
        QTest::newRow("system menu") << uint(TitleBar | SystemMenu) << true << true << false;
        QTest::newRow("system modal") << uint(TitleBar | SystemModal) << false << true << true;
        QTest::newRow("no title bar") << uint(0) << false << false << false;
    }

    void frameStyles() {
        QFETCH(uint, frame);
        QFETCH(bool, closeButton);
        QFETCH(bool, titleBar);
        QFETCH(bool, onTop);
        const DialogTemplate t{1901, 0, 0, 60, 30, "T", nullptr, frame, LoneButton};
        TestDialog d(t);
        const Qt::WindowFlags flags = d.windowFlags();
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeButton);
        QCOMPARE(!(flags & Qt::FramelessWindowHint), titleBar);
        QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);
        if (onTop) QCOMPARE(d.windowModality(), Qt::ApplicationModal);
        // Without a title bar the dialog draws its own border around the client area.
        const QRect button = d.item(DidOk)->geometry();
        QCOMPARE(button.left() > 0, !titleBar);
        QCOMPARE(button.bottom() + 1 < d.height(), !titleBar);
    }

    void centring_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::newRow("dialog fits") << 1024 << 768;
        QTest::newRow("dialog larger than the screen overhangs both edges") << 101 << 51;
    }

    void centring() {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        TestDialog d;
        QVERIFY(shown(d));
        ScreenWidth = screenWidth;
        ScreenHeight = screenHeight;
        d.centre();
        QTRY_COMPARE(d.frameGeometry().left(), (screenWidth - d.frameGeometry().width()) / 2);
        const QRect frame = d.frameGeometry();
        QCOMPARE(screenHeight - (frame.top() + frame.height()), (screenHeight - frame.height()) / 2);
        QCOMPARE(frameX(&d), (screenWidth - frameWidth(&d)) / 2);
        QCOMPARE(frameY(&d), (screenHeight - frameHeight(&d)) / 2);
    }

    void windowPositions() {
        TestDialog d;
        QVERIFY(shown(d));
        const QRect frame = d.frameGeometry();
        QCOMPARE(QSize(frameWidth(&d), frameHeight(&d)), frame.size());

        // A stored place off the screen is pulled back for the whole frame.
        WindowPos pos;
        pos.x = -40;
        pos.y = 99999;
        restoreWindowPos(&d, pos);
        QCOMPARE(pos.x, 0);
        QCOMPARE(pos.y, ScreenHeight - frame.height());
        QTRY_COMPARE(d.frameGeometry().topLeft(), QPoint(0, 0));

        moveFrameTo(&d, 30, 40);
        QTRY_COMPARE(ScreenHeight - (d.frameGeometry().top() + d.frameGeometry().height()), 40);
        QCOMPARE(d.frameGeometry().left(), 30);
        WindowPos stored;
        stored.fl = 5;
        stored.hwnd = 9;
        storeWindowPos(&d, stored);
        WindowPos expected;
        expected.x = 30;
        expected.y = 40;
        expected.cx = frame.width();
        expected.cy = frame.height();
        QCOMPARE(stored, expected);
    }

    void unshownWindowTakesTheFrameOfShownOnes() {
        TestDialog first;
        QVERIFY(shown(first));
        const QMargins margins(first.geometry().left() - first.frameGeometry().left(),
                               first.geometry().top() - first.frameGeometry().top(),
                               first.frameGeometry().right() - first.geometry().right(),
                               first.frameGeometry().bottom() - first.geometry().bottom());
        TestDialog second;  // placed from the template before it has a frame of its own
        QCOMPARE(frameHeight(&second), second.height() + margins.top() + margins.bottom());
        moveFrameTo(&second, 10, 20);
        QVERIFY(shown(second));
        QTRY_COMPARE(second.frameGeometry().left(), 10);
        QCOMPARE(ScreenHeight - (second.frameGeometry().top() + second.frameGeometry().height()), 20);
    }

    void templatePlaceIsFromTheBottomOfTheScreen() {
        const QFontMetrics metrics(QApplication::font());
        TestDialog d;  // x 20, y 30 dialog units
        QVERIFY(shown(d));
        QTRY_COMPARE(d.frameGeometry().left(), qRound(20 * metrics.averageCharWidth() / 4.0));
        QCOMPARE(frameY(&d), qRound(30 * metrics.height() / 8.0));
    }

    void helpKeyAndActivation() {
        QList<int> helpFor;
        setHelpRequestHandler([&](int windowId) { helpFor << windowId; });
        TestDialog d;
        QVERIFY(shown(d));
        QCOMPARE(d.activations, QList<bool>{true});
        d.item(IdText)->setFocus();
        pressKey(Qt::Key_F1, Qt::NoModifier, &d);
        QCOMPARE(helpFor, QList<int>{1900});

        TestDialog other;
        QVERIFY(shown(other));
        QTRY_COMPARE(d.activations, (QList<bool>{true, false}));
    }

    void messageBoxKeepsItsSizeAndHasNoButtonIcons() {
        // A desktop style that would put its icons on dialog buttons.
        class IconStyle : public QProxyStyle {
        public:
            using QProxyStyle::QProxyStyle;
            int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const override {
                if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
                return QProxyStyle::styleHint(hint, option, widget, data);
            }
        };
        const QString styleName = QApplication::style()->name();
        QApplication::setStyle(new IconStyle(QStyleFactory::create(styleName)));
        QStringList seen;
        answerModal([&](QMessageBox* box) {
            const Qt::WindowFlags flags = box->windowFlags();
            seen << QString("fixed %1").arg(box->minimumSize() == box->maximumSize())
                 << QString("maximise %1").arg(bool(flags & Qt::WindowMaximizeButtonHint) ||
                                               !(flags & Qt::CustomizeWindowHint))
                 << QString("title %1").arg(bool(flags & Qt::WindowTitleHint))
                 << QString("icon %1").arg(!box->buttons().front()->icon().isNull());
        });
        showMessageBox(nullptr, "FEHLER", "Kein Termin angewählt!", MessageButton::Cancel);
        QApplication::setStyle(styleName);
        QCOMPARE(seen, (QStringList{"fixed 1", "maximise 0", "title 1", "icon 0"}));
    }

    void messageBox_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("label");
        QTest::newRow("OK, owned") << int(MessageButton::Ok) << true << "OK";
        QTest::newRow("Cancel, owned") << int(MessageButton::Cancel) << true << "Cancel";
        QTest::newRow("OK, no owner") << int(MessageButton::Ok) << false << "OK";
    }

    void messageBox() {
        QFETCH(int, button);
        QFETCH(bool, owned);
        QFETCH(QString, label);
        TestDialog owner;
        QVERIFY(shown(owner));
        QStringList seen;
        answerModal([&](QMessageBox* box) {
            seen << box->windowTitle() << box->text() << QString::number(box->buttons().size())
                 << box->buttons().front()->text().remove('&') << QString::number(box->icon())
                 << QString::number(box->textFormat()) << QString::number(box->windowModality())
                 << QString::number(box->parentWidget() == &owner);
        });
        MessageBoxPort port;
        port.showMessage(owned ? ownerOf(&owner) : nullptr, "FEHLER",
                         "Passw\xc3\xb6rter <b>stimmen</b> nicht!", static_cast<MessageButton>(button));
        QCOMPARE(seen, (QStringList{"FEHLER", "Passwörter <b>stimmen</b> nicht!", "1", label,
                                    QString::number(QMessageBox::NoIcon), QString::number(Qt::PlainText),
                                    QString::number(owned ? Qt::WindowModal : Qt::ApplicationModal),
                                    QString::number(owned)}));
    }
};

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
