// Quillo!'s entry: one copy per desktop and data folder, the clock window, the
// help, the message loop, and the coming events once more at the end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <fontconfig/fontconfig.h>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/command_line.h"
#include "app/coming_events_dialog.h"
#include "app/desktop_integration.h"
#include "app/display_check.h"
#include "app/main_window.h"
#include "core/clock.h"
#include "core/event_table.h"
#include "core/leftover_files.h"
#include "core/random.h"
#include "core/settings.h"
#include "platform/display_selection.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/single_instance.h"
#include "platform/x11_screen.h"
#include "resources/help_table.h"

namespace {

using namespace quillo;

// The icon of the menu entry, built in at its sizes.
QIcon programIcon() {
    QIcon icon;
    for (const int size : {48, 64, 128}) icon.addFile(QStringLiteral(":/icons/quillo-%1.png").arg(size));
    return icon;
}

// SIGTERM, SIGINT and SIGHUP end the program as End does. The handler only
// writes the signal to a pipe; the message loop (or the modal loop that runs
// at the time) reads it and ends the program there.
int SignalPipe[2] = {-1, -1};

void onEndSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

bool catchEndSignals() {
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
    return true;
}

// Messages that can no longer reach a window.
class StandardErrorPort final : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton) override {
        std::fprintf(stderr, "Quillo!: %s: %s\n", title.c_str(), text.c_str());
    }
};

// The loss of the X connection ends the process from inside Qt (exit), with
// no way back into the program's loops: the settings are written from what
// the main window last was, and what a rewrite in progress had begun is
// removed. No window is touched any more.
MainWindow* LiveMainWindow = nullptr;
bool EndedNormally = false;

void endWithoutDisplay() {
    if (EndedNormally || LiveMainWindow == nullptr) return;
    static StandardErrorPort port;
    setMessagePort(&port);
    if (LiveMainWindow->settingsKnown() && !LiveMainWindow->ending()) {
        AppSettings.mainWindowPos = LiveMainWindow->lastPlace();
        writeSettings(nullptr);
    }
    if (folderGuardHeld()) removeLeftoverTempFiles();
}

}  // namespace

int main(int argc, char** argv) {
    // The calendar exchange runs without a display, before Qt is started.
    if (const auto status = runCommandLine(argc, argv)) return *status;
    // Qt would abort without a word on the cause.
    if (const auto missing = missingDisplay(displayRequestOf(argc, argv), canOpenX11Display)) {
        std::fprintf(stderr, "Quillo!: no graphical display: %s\n", missing->c_str());
        return 1;
    }
    // Qt reads the font configuration when the first window measures its
    // texts; read on a thread of its own from here, while Qt connects to the
    // display, it is there by then.
    std::thread([] { FcInit(); }).detach();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Quillo!");
    MessageBoxPort messageBoxes;
    setMessagePort(&messageBoxes);
    handMessagesToMainThread();

    if (!acquireSingleInstance(claimDisplaySelection)) {
        showMessage(nullptr, "FEHLER / ERROR", "Quillo! läuft bereits! / Quillo! already runs!", MessageButton::Ok);
        // The copy that runs comes to the front, so the user finds it.
        askSelectionOwnerToRaise();
        return 1;
    }
    // No other copy works in this folder now: a write in place that an
    // interrupted copy left unfinished is rolled back, and what else it left
    // would only block the next rewrite.
    if (folderGuardHeld()) recoverFromInterruptedWrites();
    seedRandom(static_cast<unsigned>(readClock().hundredths));
    readScreenFacts();

    // The invisible owner of the windows that outlive the main window.
    QWidget ownerFrame;
    ownerFrame.setWindowTitle("Quillo!");

    // Help is there before the first window, so F1 works in the questions of
    // the opening; a missing help file is reported after it, as before.
    const bool hasHelp = openHelp(helpFilePathOfProgram());
    if (hasHelp)
        setHelpRequestHandler([](int windowId) {
            if (const int page = helpPageForWindow(windowId)) showHelpPage(page);
        });

    MainWindow mainWindow;
    bool signalled = false;
    std::unique_ptr<QSocketNotifier> endSignals;
    if (catchEndSignals()) {
        endSignals = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(endSignals.get(), &QSocketNotifier::activated, &mainWindow, [&] {
            unsigned char byte = 0;
            while (::read(SignalPipe[0], &byte, 1) == 1) {}
            signalled = true;
            // After End (the list at exit may be up) only the loops are left.
            if (mainWindow.ending())
                QCoreApplication::exit(0);
            else
                mainWindow.end();
        });
    }
    LiveMainWindow = &mainWindow;
    std::atexit(endWithoutDisplay);
    mainWindow.open();
    // The window goes to the server before its icon is read: reading the
    // pictures costs the start a few milliseconds, and the icon follows.
    flushWindowSystem();
    const QIcon icon = programIcon();
    QApplication::setWindowIcon(icon);

    if (!hasHelp && !mainWindow.ending()) showMessage(nullptr, NoHelpFileTitle, NoHelpFileText, MessageButton::Ok);

    // The task-list entry: the main window is in the taskbar; where a tray
    // exists, its icon and menu reach the window.
    DesktopIntegration desktop(mainWindow, icon);

    // A signal during the opening has ended it already.
    if (!mainWindow.ending()) QApplication::exec();
    EndedNormally = true;

    // Told to end by a signal, nobody is asked anything more.
    if (AppSettings.listAtExit == 1 && !signalled) showComingEvents(&ownerFrame);
    std::vector<EventRecord>().swap(EventTable);
    releaseSingleInstance();
    closeHelp();
    setMessagePort(nullptr);
    return 0;
}
