#include "platform/modal_gate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace quillo {

namespace {

bool Closed = false;

constexpr const char* AboveLockProperty = "quilloAboveLock";

// The loops waiting at the gate, the innermost last.
std::vector<QPointer<QEventLoop>>& waiting() {
    static std::vector<QPointer<QEventLoop>> loops;
    return loops;
}

}  // namespace

void closeModalGate() { Closed = true; }

void openModalGate() {
    Closed = false;
    for (const QPointer<QEventLoop>& loop : waiting())
        if (loop) loop->quit();
}

bool modalGateClosed() { return Closed; }

void letThroughModalGate(QWidget* window) { window->setProperty(AboveLockProperty, true); }

void waitAtModalGate(QWidget* window) {
    if (!Closed || QCoreApplication::instance() == nullptr) return;
    if (window != nullptr && window->property(AboveLockProperty).toBool()) return;
    QEventLoop loop;
    waiting().emplace_back(&loop);
    // The program may end while this waits: then the loop ends with the others.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Ends when the gate opens, or with every other loop when the program
    // ends (then the window opens on the way out, as any other would).
    loop.exec();
    std::erase_if(waiting(), [&loop](const QPointer<QEventLoop>& l) { return l == &loop || l.isNull(); });
}

}  // namespace quillo
