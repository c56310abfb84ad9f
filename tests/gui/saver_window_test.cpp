// The saver window as the user meets it: which keys and which pointer
// events end it, the unlock prompt, an animation that does not stop, the
// windows that would open under it, and the settings an animation gets.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/password.h"
#include "dialogs/password_dialog.h"
#include "gui_support.h"
#include "platform/message_box.h"
#include "platform/modal_gate.h"
#include "resources/templates_setup.h"
#include "saver/animation.h"
#include "saver/saver_host.h"
#include "saver/saver_state.h"
#include "saver/saver_window.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

// What the probe animation saw and did, for the test to read.
struct Probe {
    std::atomic<int> starts{0};
    std::atomic<int> steps{0};
    std::atomic<int> ends{0};
    std::atomic<std::uint16_t> wormCountSeen{0};
    std::atomic<std::uint32_t> thickSeen{0};
    // While `hold` is set, a step waits for it to clear, whatever the stop.
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;
    bool inStep = false;
};
Probe* probe = nullptr;

class ProbeAnimation final : public Animation {
public:
    void start(Canvas& canvas, SaverContext& context) override {
        ++probe->starts;
        probe->wormCountSeen = context.settings.wormCount;
        probe->thickSeen = context.settings.wormThickLines;
        canvas.fillAll(-1);
    }
    std::chrono::microseconds step(Canvas& canvas) override {
        ++probe->steps;
        canvas.setPel(probe->steps % canvas.width(), 0, -2);
        std::unique_lock<std::mutex> hold(probe->lock);
        probe->inStep = true;
        probe->changed.notify_all();
        probe->changed.wait(hold, [] { return !probe->hold; });
        probe->inStep = false;
        return std::chrono::milliseconds(5);
    }
    void end() override { ++probe->ends; }
};

const AnimationEntry ProbeEntry{
    .number = 1,
    .label = "Probe",
    .surface = SaverSurface::Window,
    .settings = {{&Settings::wormCount, 1, 300}, {&Settings::wormThickLines, 0, 1}},
    .make = [] { return std::make_unique<ProbeAnimation>(); },
};

// Runs the probe's saver modally, as the host does, with `act` at its first
// turn; returns once the saver has ended (or `act` failed: then it is ended).
template <class Act>
void runProbeSaver(Act act) {
    SaverState = 1;
    SaverWindow window(&ProbeEntry, nullptr);
    QEventLoop loop;
    QObject::connect(&window, &SaverWindow::saverEnded, &loop, &QEventLoop::quit);
    window.openSaver();
    // The animation starts once the window has painted; the case acts on a
    // running saver.
    QTimer::singleShot(0, &window, [&] {
        if (!QTest::qWaitFor([] { return probe->starts.load() > 0; }, 2000)) {
            window.endWithProgram();
            QFAIL("the animation did not start");
        }
        act(window);
        if (QTest::currentTestFailed() && !window.ended()) window.endWithProgram();
    });
    if (!window.ended()) loop.exec();
}

bool waitForStep() {
    std::unique_lock<std::mutex> hold(probe->lock);
    return probe->changed.wait_for(hold, std::chrono::seconds(5), [] { return probe->inStep; });
}

}  // namespace

class SaverWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        startSetupAfresh(dir_.path(), messages_);
        probe = &probe_;
        probe_.starts = probe_.steps = probe_.ends = 0;
        probe_.hold = false;
        SaverState = SaverNone;
    }
    void cleanup() {
        cancelPendingPolls();
        endSetupTest();
        QCOMPARE(SaverState.load(), SaverNone);
        QVERIFY(!modalGateClosed());
    }

    void aCharacterKeyEndsItAModifierOrReleaseDoesNot() {
        runProbeSaver([](SaverWindow& w) {
            for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Left, Qt::Key_F5}) {
                QTest::keyPress(&w, key);
                QTest::keyRelease(&w, key);
                QVERIFY2(!w.ended(), "a key without a character");
            }
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(&w, &release);
            QVERIFY2(!w.ended(), "a key release");
            QTest::keyClick(&w, Qt::Key_A);
            QVERIFY(w.ended());
        });
        QVERIFY(probe_.starts == 1 && probe_.ends == 1);
    }

    void movementEndsItAClickInPlaceDoesNot() {
        runProbeSaver([](SaverWindow& w) {
            const QPoint here = w.mapFromGlobal(QCursor::pos());
            QTest::mouseClick(&w, Qt::LeftButton, {}, here);
            QVERIFY2(!w.ended(), "a click without movement");
            QMouseEvent move(QEvent::MouseMove, QPointF(here + QPoint(1, 0)), QPointF(w.mapToGlobal(here + QPoint(1, 0))),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &move);
            QVERIFY(w.ended());
        });
    }

    void aWrongPasswordKeepsItTheRightOneEndsIt() {
        QVERIFY(setPassword(AppSettings, "geheim"));
        AppSettings.passwordEnabled = 1;
        int prompts = 0;
        runProbeSaver([&prompts](SaverWindow& w) {
            const auto answer = [&prompts](const char* text) {
                onModal<PasswordDialog>([&prompts, text](PasswordDialog& d) {
                    ++prompts;
                    QCOMPARE(SaverState.load(), SaverUnlockPrompt);
                    QCOMPARE(PasswordDialogMode, PasswordModeUnlock);
                    typeInto(d, IdPasswordEntry, text);
                    click(d, DidOk);
                });
            };
            answer("falsch");
            QTest::keyClick(&w, Qt::Key_X);
            QVERIFY2(!w.ended(), "a wrong password");
            QCOMPARE(SaverState.load(), std::uint16_t{1});
            answer("geheim");
            QTest::keyClick(&w, Qt::Key_X);
            QVERIFY(w.ended());
        });
        QCOMPARE(prompts, 2);
    }

    // The stop is seen only when the step returns; the saver does not wait
    // for that.
    void anAnimationThatDoesNotStopDoesNotHoldTheEnd() {
        probe_.hold = true;
        runProbeSaver([this](SaverWindow& w) {
            QVERIFY(waitForStep());
            QTest::keyClick(&w, Qt::Key_A);
            QVERIFY(w.ended());
            QCOMPARE(SaverState.load(), SaverNone);
            QCOMPARE(probe_.ends.load(), 0);  // still inside its step
        });
        {
            std::lock_guard<std::mutex> hold(probe_.lock);
            probe_.hold = false;
            probe_.changed.notify_all();
        }
        QTRY_COMPARE(probe_.ends.load(), 1);  // it ends on its own
    }

    // A message box that comes up while the screen is locked waits for the
    // saver to end, and then shows.
    void aBoxOpenedWhileLockedWaitsForTheEnd() {
        bool shownWhileLocked = false;
        bool shownAfter = false;
        runProbeSaver([&](SaverWindow& w) {
            QTimer::singleShot(0, [&] { showMessageBox(nullptr, "FEHLER", "Kann Datei nicht kopieren!", MessageButton::Ok); });
            QTimer::singleShot(50, &w, [&] {
                shownWhileLocked = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                // Once the saver has gone, the box comes up.
                auto* poll = new QTimer;
                pendingPolls().emplace_back(poll);
                QObject::connect(poll, &QTimer::timeout, [&shownAfter, poll] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (box == nullptr || !box->isVisible()) return;
                    shownAfter = true;
                    poll->stop();
                    box->accept();
                });
                poll->start(5);
                QTest::keyClick(&w, Qt::Key_A);
            });
        });
        QVERIFY(!shownWhileLocked);
        QVERIFY(shownAfter);
    }

    // An edited settings file may hold values the setup never offers: the
    // animation gets them clamped into the setup's ranges, the settings
    // themselves stay.
    void settingsOutsideTheirRangesAreClamped() {
        AppSettings.wormCount = 60000;
        AppSettings.wormThickLines = 7;
        runProbeSaver([](SaverWindow& w) { QTest::keyClick(&w, Qt::Key_A); });
        QCOMPARE(probe_.wormCountSeen.load(), std::uint16_t{300});
        QCOMPARE(probe_.thickSeen.load(), std::uint32_t{1});
        QCOMPARE(AppSettings.wormCount, std::uint16_t{60000});
    }

    // The saver comes up over a dialog left open (its idle time ran out with
    // the event list open): the keys reach the saver, not the dialog.
    void aDialogLeftOpenDoesNotKeepTheKeysFromIt() {
        QDialog open;
        open.setWindowModality(Qt::ApplicationModal);
        bool ended = false;
        QTimer::singleShot(0, &open, [&] {
            runProbeSaver([&ended](SaverWindow& w) {
                QWindow* cover = w.windowHandle();
                QVERIFY(cover != nullptr);
                QTest::keyClick(cover, Qt::Key_A);
                ended = w.ended();
                QVERIFY(ended);
            });
            open.reject();
        });
        open.exec();
        QVERIFY(ended);
    }

    void commandsStartOnlyTheAnimationsTheProgramHas() {
        QVERIFY(!runSaverCommand(SaverCommandBase, nullptr));
        QVERIFY(!runSaverCommand(SaverCommandBase + SaverCount + 1, nullptr));
        for (int n = 1; n <= SaverCount; ++n) {
            if (findAnimation(n) != nullptr) continue;
            QVERIFY2(!runSaverCommand(SaverCommandBase + n, nullptr), "an animation the program lacks");
            QCOMPARE(SaverState.load(), SaverNone);
        }
    }

private:
    QTemporaryDir dir_;
    LineRecorder messages_;
    Probe probe_;
};

QTEST_MAIN(SaverWindowTest)
#include "saver_window_test.moc"
