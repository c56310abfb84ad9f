// The window helpers on dialogs: frame styles, centring, places in screen
// coordinates from the bottom, help and activation, and message boxes.
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/test_dialog.h"

using namespace quillo;
using namespace quillo::guitest;
using namespace quillo::dialogtest;

namespace {

// Answers the next modal box: `inspect` looks at it, then its first button is clicked.
void answerModal(std::function<void(QMessageBox*)> inspect) {
    // The box runs its own event loop inside the call under test, so the answer must be armed
    // before that call and come from a timer. The timer has no parent and frees itself once it has
    // found a box; until then each tick without an active modal message box just waits for the
    // next.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->deleteLater();
        // Stopped before the box is touched, so that no further tick can answer it a second time
        // if `inspect` or the click runs an event loop.
        timer->stop();
        inspect(box);
        if (!box->buttons().isEmpty()) box->buttons().front()->click();
    });
    timer->start(10);
}

}  // namespace

// Qt Test runs each slot once per row of its `_data` slot. A failed check returns from the slot at
// once, so anything a test leaves changed in global state has to be undone in cleanup() or by a
// destructor.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Dialogs close between and during the tests; without this the last one to close would ask
        // the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        readScreenFacts();
    }

    void cleanup() {
        // The help handler of helpKeyAndActivation() refers to a local list and must not outlive
        // that test, even when one of its checks fails.
        setHelpRequestHandler(nullptr);
        // centring() overwrites the screen size, so it is read anew for the next test.
        readScreenFacts();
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
        // Tested the other way round: the title bar counts as present when the frameless flag is
        // absent.
        QCOMPARE(!(flags & Qt::FramelessWindowHint), titleBar);
        QCOMPARE(bool(flags & Qt::WindowStaysOnTopHint), onTop);
        if (onTop) QCOMPARE(d.windowModality(), Qt::ApplicationModal);
        // Without a title bar the dialog draws its own border around the client area.
        const QRect button = d.item(DidOk)->geometry();
        // The button sits at 0,0 of the template, the bottom left corner, so only a border can
        // push it away from the left and lower edges. QRect::bottom() is the last row inside the
        // rectangle, hence the + 1 in the next check.
        QCOMPARE(button.left() > 0, !titleBar);
        QCOMPARE(button.bottom() + 1 < d.height(), !titleBar);
    }

    void centring_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::newRow("dialog fits") << 1024 << 768;
        // The differences turn negative here and integer division cuts towards zero: a frame 400
        // wide on 101 gives -299 / 2 = -149, not -150.
        QTest::newRow("dialog larger than the screen overhangs both edges") << 101 << 51;
    }

    void centring() {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        TestDialog d;
        QVERIFY(shown(d));
        // Set only after the dialog is shown, so that centre() alone works with the pretended
        // size; the real screen stays as it is.
        ScreenWidth = screenWidth;
        ScreenHeight = screenHeight;
        d.centre();
        // The window system may carry out a move later, so the first check waits; the ones after
        // it read the settled frame.
        QTRY_COMPARE(d.frameGeometry().left(), (screenWidth - d.frameGeometry().width()) / 2);
        const QRect frame = d.frameGeometry();
        // Qt counts from the top, the helpers from the bottom. With a height of 768 and a frame of
        // 300, both the top and the distance below the frame are 234.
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
        // The corrected place is also written back to `pos`. The largest y allowed puts the
        // frame's top at the screen's top, which is why the window then stands at 0,0.
        QCOMPARE(pos.x, 0);
        QCOMPARE(pos.y, ScreenHeight - frame.height());
        QTRY_COMPARE(d.frameGeometry().topLeft(), QPoint(0, 0));

        moveFrameTo(&d, 30, 40);
        QTRY_COMPARE(ScreenHeight - (d.frameGeometry().top() + d.frameGeometry().height()), 40);
        QCOMPARE(d.frameGeometry().left(), 30);
        WindowPos stored;
        // Values left over from an earlier use; `expected` keeps the defaults for both fields.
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
        // Qt reports no frame for a window never shown, so the height must come from the margins
        // measured on `first`, which has to be shown before.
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
        // A horizontal unit is a quarter of the average character width, a vertical one an eighth
        // of the font height. With a font 8 wide and 16 high, 20,30 becomes 40,60 pixels.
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
        // The focus is in the entry field, yet help is asked for the dialog's template id, not the
        // control's.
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
        // setStyle() deletes the style it replaces, so only the name can be kept for restoring it.
        const QString styleName = QApplication::style()->name();
        QApplication::setStyle(new IconStyle(QStyleFactory::create(styleName)));
        QStringList seen;
        answerModal([&](QMessageBox* box) {
            const Qt::WindowFlags flags = box->windowFlags();
            // Without CustomizeWindowHint the window manager picks the buttons itself, so that
            // counts as maximisable too.
            seen << QString("fixed %1").arg(box->minimumSize() == box->maximumSize())
                 << QString("maximise %1").arg(bool(flags & Qt::WindowMaximizeButtonHint) ||
                                               !(flags & Qt::CustomizeWindowHint))
                 << QString("title %1").arg(bool(flags & Qt::WindowTitleHint))
                 << QString("icon %1").arg(!box->buttons().front()->icon().isNull());
        });
        showMessageBox(nullptr, "FEHLER", "Kein Termin angewählt!", MessageButton::Cancel);
        // Restored before the comparison, which would return on failure and leave the icon style
        // to later tests.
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
            // The markup in the text must come back literally, as plain text. The owner is open in
            // every row, so the parent check also shows that a box without an owner does not adopt
            // it.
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

    // A thread reports a message while the main thread waits for it to end,
    // as the saver's end waits for its animation: the thread goes on at once,
    // and the box comes up once the main thread's loop runs again.
    void aMessageFromAnotherThreadLeavesThatThreadFree() {
        handMessagesToMainThread();
        MessageBoxPort port;
        setMessagePort(&port);
        std::promise<void> reported;
        std::future<void> returned = reported.get_future();
        std::thread worker([&reported] {
            showMessage(nullptr, "FEHLER", "Kein Bild!");
            reported.set_value();
        });
        // Declared last, so it is destroyed first: the thread is joined while the promise and the
        // port still exist, and before the destructor of a joinable std::thread would end the
        // program.
        struct Ending {
            std::thread& worker;
            ~Ending() {
                if (worker.joinable()) worker.join();
                setMessagePort(nullptr);
                setMessageHandOver(nullptr);
            }
        } ending{worker};
        // The main thread waits without running its loop.
        const bool returnedAtOnce = returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        QStringList seen;
        answerModal([&](QMessageBox* box) { seen << box->windowTitle() << box->text(); });
        QTRY_COMPARE(seen, (QStringList{"FEHLER", "Kein Bild!"}));
        QVERIFY(returnedAtOnce);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
