// Quillo!'s entry: one copy per desktop, the clock window, the help, the
// message loop, and the coming events once more at the end.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app/command_line.h"
#include "app/coming_events_dialog.h"
#include "app/main_window.h"
#include "core/clock.h"
#include "core/event_table.h"
#include "core/random.h"
#include "core/settings.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/single_instance.h"
#include "resources/help_table.h"

namespace {

QIcon programIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, "Q!");
    return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillo;
    // The calendar exchange runs without a display, before Qt is started.
    if (const auto status = runCommandLine(argc, argv)) return *status;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Quillo!");
    MessageBoxPort messageBoxes;
    setMessagePort(&messageBoxes);

    if (!acquireSingleInstance()) {
        showMessageBox(nullptr, "FEHLER / ERROR", "Quillo! läuft bereits! / Quillo! already runs!", MessageButton::Ok);
        return 1;
    }
    seedRandom(static_cast<unsigned>(readClock().hundredths));
    readScreenFacts();
    const QIcon icon = programIcon();
    QApplication::setWindowIcon(icon);

    // The invisible owner of the windows that outlive the main window.
    QWidget ownerFrame;
    ownerFrame.setWindowTitle("Quillo!");

    MainWindow mainWindow;
    mainWindow.open();

    // The task-list entry: the main window is in the taskbar; where a tray
    // exists, its icon brings the window back.
    QSystemTrayIcon tray(icon);
    const bool hasTray = QSystemTrayIcon::isSystemTrayAvailable();
    if (hasTray) {
        tray.setToolTip("Quillo! V1.5");
        QObject::connect(&tray, &QSystemTrayIcon::activated, &mainWindow, [&mainWindow] {
            mainWindow.showNormal();
            mainWindow.raise();
            mainWindow.activateWindow();
        });
        tray.show();
    }
    if (AppSettings.minimizeAtStart == 1) {
        // Hidden only where the tray can bring it back; otherwise minimised.
        if (hasTray)
            mainWindow.hide();
        else
            mainWindow.showMinimized();
    }

    if (openHelp(helpFilePathNextToProgram()))
        setHelpRequestHandler([](int windowId) {
            if (const int page = helpPageForWindow(windowId)) showHelpPage(page);
        });
    else
        showMessageBox(nullptr, NoHelpFileTitle, NoHelpFileText, MessageButton::Ok);

    QApplication::exec();

    if (AppSettings.listAtExit == 1) showComingEvents(&ownerFrame);
    std::vector<EventRecord>().swap(EventTable);
    tray.hide();
    releaseSingleInstance();
    closeHelp();
    setMessagePort(nullptr);
    return 0;
}
