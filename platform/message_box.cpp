#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/modal_gate.h"

namespace quillo {

namespace {

// The message boxes on the screen, the latest last.
std::vector<QPointer<QMessageBox>>& openBoxes() {
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

// Waits, at most a second, until `box` has the keyboard. A box shown while
// the one before it is still on its way to the keyboard leaves Qt's focus
// with neither (the window system's focus goes to the newer box, Qt's stays
// with the window the boxes belong to), and then no key reaches any box.
void waitForKeyboard(QMessageBox* box) {
    QWindow* window = box->windowHandle();
    if (window == nullptr || QGuiApplication::focusWindow() == window) return;
    QEventLoop wait;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &wait, [&wait, window](QWindow* focus) {
        if (focus == window) wait.quit();
    });
    QObject::connect(box, &QObject::destroyed, &wait, &QEventLoop::quit);
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec();
}

// Runs `deliver` on the main thread from its event loop, with the owner or,
// where it has gone while the message was on its way, with none. The caller
// does not wait.
void queueOnMainThread(Owner owner, std::function<void(Owner owner)> deliver) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [owner, deliver = std::move(deliver)] {
            auto* window = static_cast<QWidget*>(owner);
            const bool ownerAlive = window != nullptr && QApplication::allWidgets().contains(window);
            deliver(ownerAlive ? owner : nullptr);
        },
        Qt::QueuedConnection);
}

}  // namespace

void handMessagesToMainThread() { setMessageHandOver(queueOnMainThread); }

void showMessageBox(QWidget* owner, const QString& title, const QString& text, MessageButton button) {
    waitAtModalGate(owner);
    // The box on top is the one with the keyboard.
    if (!openBoxes().empty() && openBoxes().back()) waitForKeyboard(openBoxes().back());
    const auto standard = button == MessageButton::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox box(QMessageBox::NoIcon, title, text, standard, owner);
    box.setTextFormat(Qt::PlainText);
    // No button of the program carries a theme's icon.
    for (QAbstractButton* b : box.buttons()) b->setIcon(QIcon());
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // A dialog frame that can be moved and closed, never resized or
    // maximised, stated rather than left to the defaults. (Setting the
    // modality resets the flags, so this comes after.)
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A short text makes a box too narrow for its title ("2!" under "FEHLER"):
    // keep room for the title in the window manager's bold title font.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(title) + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    openBoxes().emplace_back(&box);
    // Should Qt's keyboard have gone elsewhere all the same, the window the
    // box belongs to is activated: Qt then passes the activation on to the
    // box that blocks it, and the window system's focus and Qt's agree.
    QTimer::singleShot(300, &box, [&box] {
        if (openBoxes().empty() || openBoxes().back() != &box) return;
        if (QGuiApplication::focusWindow() == box.windowHandle()) return;
        if (QWidget* owner = box.parentWidget()) owner->window()->activateWindow();
        else box.activateWindow();
    });
    box.exec();
    openBoxes().pop_back();
    // The keyboard goes back to the box below, not to the window they belong to.
    if (!openBoxes().empty() && openBoxes().back()) openBoxes().back()->activateWindow();
}

void MessageBoxPort::showMessage(Owner owner, const std::string& title, const std::string& text,
                                 MessageButton button) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    const QString boxTitle = QString::fromStdString(title);
    const QString boxText = QString::fromStdString(text);
    if (QThread::currentThread() == app->thread()) {
        showMessageBox(static_cast<QWidget*>(owner), boxTitle, boxText, button);
        return;
    }
    // Windows live on the main thread. Without the hand-over installed a
    // message from another thread still comes here: it goes to the main
    // thread the same way, and the caller does not wait.
    queueOnMainThread(owner, [boxTitle, boxText, button](Owner shownOwner) {
        showMessageBox(static_cast<QWidget*>(shownOwner), boxTitle, boxText, button);
    });
}

}  // namespace quillo
