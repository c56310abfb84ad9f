#include "app/desktop_integration.h"

#include <QApplication>
#include <QContextMenuEvent>

#include "app/autostart.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "platform/dialog.h"
#include "platform/display_selection.h"
#include "resources/templates.h"

namespace quillo {

namespace {

// The label of one of the main window's buttons, in the current language.
QString buttonLabel(const MainWindow& window, int id) {
    for (const ControlTemplate& c : window.dialogTemplate().controls)
        if (c.id == id) return mnemonicText(AppSettings.language == 1 && c.en != nullptr ? c.en : c.de);
    return {};
}

}  // namespace

void bringToFront(QWidget& window) {
    if (window.isMinimized() || !window.isVisible()) window.showNormal();
    window.raise();
    window.activateWindow();
}

void toggleFromTray(QWidget& window) {
    if (window.isVisible() && !window.isMinimized() && window.isActiveWindow())
        window.showMinimized();
    else
        bringToFront(window);
}

DesktopIntegration::DesktopIntegration(MainWindow& window, const QIcon& icon) : window_(window), tray_(icon) {
    // The switch in the window's context menu, after the saver item.
    autostartInWindow_ = new QAction(this);
    autostartInWindow_->setCheckable(true);
    connect(autostartInWindow_, &QAction::triggered, this, [this](bool on) { toggleAutostart(on); });
    window_.addAction(autostartInWindow_);
    window_.setContextMenuPolicy(Qt::ActionsContextMenu);
    window_.installEventFilter(this);

    // A second copy asks through the display's guard.
    // After End only the list at exit may still be up: that comes forward.
    onRaiseRequest([this] {
        if (!window_.ending())
            bringToFront(window_);
        else if (QWidget* list = QApplication::activeModalWidget())
            bringToFront(*list);
    });

    buildTrayMenu();
    refresh();
    // Shown even where no tray is there yet: at login the panel with the tray
    // may come up after the program, and the icon docks when it does.
    tray_.setToolTip("Quillo! V1.5");
    tray_.setContextMenu(&trayMenu_);
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleFromTray(window_);
        else if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::MiddleClick)
            bringToFront(window_);
    });
    tray_.show();
}

DesktopIntegration::~DesktopIntegration() {
    window_.removeEventFilter(this);
    tray_.hide();
}

void DesktopIntegration::buildTrayMenu() {
    // The window's buttons in their order (End last, on its own), then the
    // item of its context menu.
    for (const int id : {IdMainDates, IdMainCalendar, IdMainInfoSetup, IdMainHelp, IdRandomSaver}) {
        QAction* action = trayMenu_.addAction(QString());
        commands_.push_back({action, id});
    }
    trayMenu_.addSeparator();
    autostartInTray_ = trayMenu_.addAction(QString());
    autostartInTray_->setCheckable(true);
    connect(autostartInTray_, &QAction::triggered, this, [this](bool on) { toggleAutostart(on); });
    trayMenu_.addSeparator();
    commands_.push_back({trayMenu_.addAction(QString()), IdMainEnd});
    for (const Command& c : commands_) {
        // From the event loop, once the menu has closed.
        connect(c.action, &QAction::triggered, this, [this, id = c.id] {
            QMetaObject::invokeMethod(
                &window_,
                [this, id] {
                    if (!window_.ending() && QApplication::activeModalWidget() == nullptr) window_.runCommand(id);
                },
                Qt::QueuedConnection);
        });
    }
    connect(&trayMenu_, &QMenu::aboutToShow, this, [this] { refresh(); });
}

void DesktopIntegration::refresh() {
    const QString startAtLogin = QString::fromUtf8(pick(StartAtLoginText));
    const bool on = autostartEnabled();
    for (QAction* a : {autostartInWindow_, autostartInTray_}) {
        a->setText(startAtLogin);
        a->setChecked(on);
    }
    // While a dialog is open the window's buttons cannot be reached: nor can
    // its commands from the tray.
    const bool free = QApplication::activeModalWidget() == nullptr && !window_.ending();
    for (const Command& c : commands_) {
        c.action->setText(c.id == IdRandomSaver ? mnemonicText("~Random Screen-Saver") : buttonLabel(window_, c.id));
        c.action->setEnabled(free);
    }
}

void DesktopIntegration::toggleAutostart(bool on) {
    setAutostart(on);
    refresh();  // shows what the file says now, also after a failure
}

bool DesktopIntegration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::ContextMenu) refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace quillo
