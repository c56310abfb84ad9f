// The search pattern for the event list (template 900): OK looks for the
// first unmarked record whose text holds it (findEvent) and ends with 1,
// Cancel ends with 2.
#pragma once

#include "platform/dialog.h"

namespace quillo {

class SearchDialog : public Dialog {
public:
    explicit SearchDialog(QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // only the buttons end it
};

}  // namespace quillo
