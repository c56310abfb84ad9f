/*
 * Compares the field's value with last_ so that a change is told once; the quiet setters move both
 * together.
 */
#include "platform/spin_box.h"

#include <QSignalBlocker>

namespace quillo {

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent), last_(value()) {}

bool SpinBox::takeChange() {
    if (value() == last_) return false;
    last_ = value();
    return true;
}

void SpinBox::setValueQuietly(int value) {
    const QSignalBlocker blocker(this);
    setValue(value);
    // Read back, as the range may have clamped the argument.
    last_ = this->value();
}

void SpinBox::setRangeQuietly(int low, int high) {
    const QSignalBlocker blocker(this);
    setRange(low, high);
    last_ = value();
}

}  // namespace quillo
