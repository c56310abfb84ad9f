#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace quillo {

void showMessageBox(QWidget* owner, const QString& title, const QString& text, MessageButton button) {
    const auto standard = button == MessageButton::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox box(QMessageBox::NoIcon, title, text, standard, owner);
    box.setTextFormat(Qt::PlainText);
    // No button of the program carries a theme's icon.
    for (QAbstractButton* b : box.buttons()) b->setIcon(QIcon());
    box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // A dialog frame that can be moved and closed, never resized or
    // maximised: without the customise hint window managers offer all their
    // buttons. (Setting the modality resets the flags, so this comes after.)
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
    box.exec();
}

void MessageBoxPort::showMessage(Owner owner, const std::string& title, const std::string& text,
                                 MessageButton button) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    const QString boxTitle = QString::fromStdString(title);
    const QString boxText = QString::fromStdString(text);
    auto* window = static_cast<QWidget*>(owner);
    if (QThread::currentThread() == app->thread()) {
        showMessageBox(window, boxTitle, boxText, button);
        return;
    }
    // Windows live on the main thread: a message from another thread is
    // shown there, and the caller waits until it is answered.
    QMetaObject::invokeMethod(
        app,
        [window, boxTitle, boxText, button] {
            // The owner may have gone while the message was on its way.
            const bool ownerAlive = window != nullptr && QApplication::allWidgets().contains(window);
            showMessageBox(ownerAlive ? window : nullptr, boxTitle, boxText, button);
        },
        Qt::BlockingQueuedConnection);
}

}  // namespace quillo
