// The setup dialog (template 1200): every setting of the program. It shows
// AppSettings when it opens and stores them, and writes the settings file,
// only on OK; its password button sets a password at once.
#pragma once

#include "platform/dialog.h"

namespace quillo {

// Template 1200 as made from the animation registry, once, when the first
// setup dialog opens (the registry is complete before the program's main
// runs): a check box for each animation the program has.
const DialogTemplate& setupDialogTemplate();

class SetupDialog : public Dialog {
public:
    // Results of run().
    static constexpr int Stored = 1;
    static constexpr int Cancelled = 2;

    explicit SetupDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // only OK and Cancel end it

private:
    void store();

    int screenWidth_ = 0;  // the screen's size when the dialog opened
    int screenHeight_ = 0;
};

}  // namespace quillo
