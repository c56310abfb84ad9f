// The print dialog (template 1300): today, a week or a month, detailed or
// not; Start finds the default printer and runs the print job.
#pragma once

#include "platform/dialog.h"

namespace quillo {

class PrintDialog : public Dialog {
public:
    explicit PrintDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // only Start and Cancel end it
};

// Runs the print dialog modally: 1 after a print attempt, 2 after Cancel.
int runPrintDialog(QWidget* owner);

}  // namespace quillo
