/*
 * Runs one saver at a time: the ways to start one lead to runSaver, which blocks in an event loop
 * of its own until the window reports its end. Running and SaverState together show that a saver
 * is up, and the window's end sets SaverState back to SaverNone.
 */
#include "saver/saver_host.h"

#include <QEventLoop>
#include <QPointer>

#include "core/settings.h"
#include "platform/screen.h"
#include "platform/x11_screen.h"
#include "saver/animation.h"
#include "saver/saver_choice.h"
#include "saver/saver_state.h"
#include "saver/saver_window.h"

namespace quillo {

namespace {

QPointer<SaverWindow> Running;

}  // namespace

void runSaver(int number, QWidget* mainWindow) {
    if (Running) return;
    SaverState = static_cast<std::uint16_t>(number);
    SaverWindow window(findAnimation(number), mainWindow);
    Running = &window;
    QEventLoop loop;
    QObject::connect(&window, &SaverWindow::saverEnded, &loop, &QEventLoop::quit);
    window.openSaver();
    // When the lock does not start, openSaver has already ended the saver; its signal came before
    // the loop ran, so exec would wait for a quit that is past.
    if (!window.ended()) loop.exec();
    // The loop also ends when the program ends: the saver goes with it.
    if (!window.ended()) window.endWithProgram();
    Running = nullptr;
}

void runRandomSaver(QWidget* mainWindow) {
    // Tested before the pick, because pickRandomSaver itself stores the new number in SaverState.
    if (Running || SaverState.load() != SaverNone) return;
    const int number = pickRandomSaver(AppSettings);
    runSaver(number, mainWindow);
}

bool runSaverCommand(int command, QWidget* mainWindow) {
    const int number = command - SaverCommandBase;
    if (number < 1 || number > SaverCount || findAnimation(number) == nullptr) return false;
    // A valid command, such as 133 for saver 3, returns true even when a saver is already up and
    // nothing starts.
    if (!Running && SaverState.load() == SaverNone) runSaver(number, mainWindow);
    return true;
}

void startByIdleness(QWidget* mainWindow, void (*restartIdleTimer)(QWidget*)) {
    const PointerPel p = pointerPel();
    const std::uint16_t state = SaverState.load();
    // The full-screen test asks the window system: only when it matters.
    const IdleStart first = decideIdleStart(AppSettings, p.x, p.y, state, false);
    if (first == IdleStart::Nothing) return;
    switch (decideIdleStart(AppSettings, p.x, p.y, state, FullScreenSessionCheck())) {
    case IdleStart::Nothing: break;
    case IdleStart::RestartTimer:
        if (restartIdleTimer != nullptr) restartIdleTimer(mainWindow);
        break;
    case IdleStart::Start: runRandomSaver(mainWindow); break;
    }
}

SaverWindow* runningSaverWindow() { return Running; }

// The window's end emits saverEnded, which quits the loop in runSaver and lets that call return.
void endSaverWithProgram() {
    if (Running) Running->endWithProgram();
}

}  // namespace quillo
