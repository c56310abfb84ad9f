// Message boxes as the program shows them: movable, no icon, one button (OK or
// Cancel), modal to their owner, with the title given.
#pragma once

#include <QString>

#include "core/message.h"

class QWidget;

namespace quillo {

// Shows one message box and returns when it is answered. `owner` may be null.
void showMessageBox(QWidget* owner, const QString& title, const QString& text, MessageButton button);

// The message port of the running program: every core message becomes a
// message box owned by the window passed as Owner (a QWidget*, or null).
class MessageBoxPort : public MessagePort {
public:
    void showMessage(Owner owner, const std::string& title, const std::string& text, MessageButton button) override;
};

inline Owner ownerOf(QWidget* w) { return static_cast<Owner>(w); }

}  // namespace quillo
