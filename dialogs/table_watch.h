// Lets a window that shows the event file show it anew after the due check
// has written the table over the file (an alert's Delete or Move) while the
// window was open.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quillo {

class TableWatch {
public:
    // `refill` runs from the event loop after each save, while this lives.
    TableWatch(QWidget* window, std::function<void()> refill);
    ~TableWatch();
    TableWatch(const TableWatch&) = delete;
    TableWatch& operator=(const TableWatch&) = delete;

private:
    static void tableSaved();

    QPointer<QWidget> window_;
    std::function<void()> refill_;
};

}  // namespace quillo
