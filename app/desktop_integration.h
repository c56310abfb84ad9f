// What a Linux desktop expects around the main window: the tray icon with its
// menu, the "Start at login" switch in the window's context menu and in the
// tray menu, and the window coming to the front when a second copy is
// started.
#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

namespace quillo {

class MainWindow;

// Shows the window where the user finds it: restored, raised and active.
void bringToFront(QWidget& window);

// A left click on the tray icon: shows and raises the window, or minimises
// it when it is in front.
void toggleFromTray(QWidget& window);

class DesktopIntegration : public QObject {
public:
    // Sets everything up for an opened main window; the tray icon shows when
    // the desktop has a tray, also one that comes up later.
    DesktopIntegration(MainWindow& window, const QIcon& icon);
    ~DesktopIntegration() override;

    QSystemTrayIcon& tray() { return tray_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTrayMenu();
    void refresh();  // texts in the current language, the switch from its file
    void toggleAutostart(bool on);

    MainWindow& window_;
    QSystemTrayIcon tray_;
    QMenu trayMenu_;
    QAction* autostartInWindow_ = nullptr;
    QAction* autostartInTray_ = nullptr;
    struct Command {
        QAction* action;
        int id;
    };
    std::vector<Command> commands_;
};

}  // namespace quillo
