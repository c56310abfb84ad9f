#include "dialogs/table_watch.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/event_table.h"

namespace quillo {

namespace {
std::vector<TableWatch*>& watches() {
    static std::vector<TableWatch*> open;
    return open;
}
}  // namespace

TableWatch::TableWatch(QWidget* window, std::function<void()> refill) : window_(window), refill_(std::move(refill)) {
    watches().push_back(this);
    EventTableSaved = &TableWatch::tableSaved;
}

TableWatch::~TableWatch() { std::erase(watches(), this); }

void TableWatch::tableSaved() {
    assertMainThread();  // the table and the windows are the main thread's
    // Not inside the due check, which goes on with the table after the save:
    // each window refills once its turn in the event loop comes. The window
    // as the context drops the call when the window is gone by then.
    for (TableWatch* watch : watches()) {
        if (watch->window_ == nullptr) continue;
        QMetaObject::invokeMethod(watch->window_.data(), watch->refill_, Qt::QueuedConnection);
    }
}

}  // namespace quillo
