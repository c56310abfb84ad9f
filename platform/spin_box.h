// The spin button of the dialog templates: a numeric field whose text can be
// made read-only while its arrows go on working.
#pragma once

#include <QSpinBox>

namespace quillo {

class SpinBox final : public QSpinBox {
public:
    explicit SpinBox(QWidget* parent);
    using QSpinBox::lineEdit;

    // Whether the value differs from the one last told or set by the code;
    // it is then the one last told. Qt repeats the value when Enter is
    // pressed in the field, which is no change.
    bool takeChange();
    // Set from code: no signal, and no change to tell afterwards.
    void setValueQuietly(int value);
    void setRangeQuietly(int low, int high);

private:
    int last_;
};

}  // namespace quillo
