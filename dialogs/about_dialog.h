// The about dialog (template 200): name and version, a note on displays of
// 256 colours or fewer, the help and the way to the setup dialog.
#pragma once

#include "platform/dialog.h"

namespace quillo {

class AboutDialog : public Dialog {
public:
    explicit AboutDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void activated(bool active) override;
    void closeRequest() override {}  // only OK ends it
};

// Shows the about dialog modally, owned by `owner`.
void runAboutDialog(QWidget* owner);

}  // namespace quillo
