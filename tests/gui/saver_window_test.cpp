// The saver window as the lock drives it: the lock's end, its prompt and its
// death, what the window tells the lock, an animation that does not stop,
// the windows that would open under it, and the settings an animation gets.
// A fake lock stands in for the lock's process.
#include <QApplication>
#include <QPointer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/password.h"
#include "dialogs/password_dialog.h"
#include "gui_support.h"
#include "platform/lock_process.h"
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

// The lock's process as the window sees it: what it was told, and the lines
// it says, at the test's word.
class FakeLock final : public LockLink {
public:
    void tell(const char* line) override { told.emplace_back(line); }
    void say(void (LockLink::*line)()) { (this->*line)(); }
    std::vector<std::string> told;
};
QPointer<FakeLock> fakeLock;
LockStart lockStarted;

// Runs the probe's saver modally, as the host does, with `act` at its first
// turn; returns once the saver has ended (or `act` failed: then it is ended).
// The lock's cover is up at once.
template <class Act>
void runProbeSaver(Act act) {
    SaverState = 1;
    setLockStarter([](const LockStart& start) -> std::unique_ptr<LockLink> {
        lockStarted = start;
        auto lock = std::make_unique<FakeLock>();
        fakeLock = lock.get();
        QTimer::singleShot(0, lock.get(), [l = lock.get()] { emit l->ready(0); });
        return lock;
    });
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
    setLockStarter({});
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

    void theLockSaysWhenItIsOver() {
        AppSettings.language = 1;
        runProbeSaver([](SaverWindow& w) {
            QVERIFY(!w.ended());
            fakeLock->say(&LockLink::locked);
            QVERIFY(!w.ended());
            fakeLock->say(&LockLink::ended);
            QVERIFY(w.ended());
        });
        QVERIFY(probe_.starts == 1 && probe_.ends == 1);
        // The lock got the language, and the kind of surface.
        QCOMPARE(lockStarted.language, 1);
        QVERIFY(!lockStarted.desktop);
        QVERIFY(!lockStarted.password);
    }

    // While the lock's prompt is up the saver's number is parked, as the
    // password dialog's unlock mode is.
    void thePromptParksTheSaverWrongPasswordsResumeIt() {
        QVERIFY(setPassword(AppSettings, "geheim"));
        AppSettings.passwordEnabled = 1;
        runProbeSaver([](SaverWindow& w) {
            for (int round = 0; round < 2; ++round) {
                fakeLock->say(&LockLink::prompt);
                QCOMPARE(SaverState.load(), SaverUnlockPrompt);
                QCOMPARE(PasswordDialogMode, PasswordModeUnlock);
                // The monitor's input is not the lock's business meanwhile.
                w.activity();
                QVERIFY(fakeLock->told.empty());
                fakeLock->say(&LockLink::resume);
                QVERIFY2(!w.ended(), "a wrong password");
                QCOMPARE(SaverState.load(), std::uint16_t{1});
                QCOMPARE(PasswordDialogMode, PasswordModeNew);
            }
            fakeLock->say(&LockLink::prompt);
            fakeLock->say(&LockLink::ended);
            QVERIFY(w.ended());
            QCOMPARE(PasswordDialogMode, PasswordModeNew);
        });
        // The lock got the stored form, not the text.
        QVERIFY(lockStarted.password);
        QVERIFY(lockStarted.stored == AppSettings.password);
    }

    // The monitor's input goes to the lock, which decides; the program's end
    // tells the lock so.
    void activityAndTheProgramsEndAreToldToTheLock() {
        runProbeSaver([](SaverWindow& w) {
            w.activity();
            QCOMPARE(fakeLock->told, std::vector<std::string>{"activity"});
            QVERIFY(!w.ended());
            QPointer<FakeLock> lock = fakeLock;
            w.endWithProgram();
            QVERIFY(w.ended());
            QVERIFY(lock != nullptr);
            QCOMPARE(lock->told.back(), std::string("quit"));
        });
    }

    // A lock that goes without saying so ends the saver.
    void theLocksDeathEndsTheSaver() {
        runProbeSaver([](SaverWindow& w) {
            fakeLock->say(&LockLink::died);
            QVERIFY(w.ended());
            QCOMPARE(SaverState.load(), SaverNone);
        });
        QTRY_COMPARE(probe_.ends.load(), 1);
    }

    // Without its lock no saver comes.
    void noLockNoSaver() {
        bool ended = false;
        SaverState = 1;
        setLockStarter([](const LockStart&) -> std::unique_ptr<LockLink> { return nullptr; });
        {
            SaverWindow window(&ProbeEntry, nullptr);
            window.openSaver();
            ended = window.ended();
        }
        setLockStarter({});
        QVERIFY(ended);
        QCOMPARE(probe_.starts.load(), 0);
    }

    // The stop is seen only when the step returns; the saver does not wait
    // for that.
    void anAnimationThatDoesNotStopDoesNotHoldTheEnd() {
        probe_.hold = true;
        runProbeSaver([this](SaverWindow& w) {
            QVERIFY(waitForStep());
            fakeLock->say(&LockLink::ended);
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
                fakeLock->say(&LockLink::ended);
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
        runProbeSaver([](SaverWindow&) { fakeLock->say(&LockLink::ended); });
        QCOMPARE(probe_.wormCountSeen.load(), std::uint16_t{300});
        QCOMPARE(probe_.thickSeen.load(), std::uint32_t{1});
        QCOMPARE(AppSettings.wormCount, std::uint16_t{60000});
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
