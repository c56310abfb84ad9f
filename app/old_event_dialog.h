// The question about one outdated event at start-up (template 800).
#pragma once

#include <QPointer>

#include "core/outdated_events.h"
#include "platform/dialog.h"

namespace quillo {

class OldEventDialog : public Dialog {
public:
    OldEventDialog(const QString& line, QWidget* owner);

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // answered only by its buttons

private:
    QString line_;
};

// Asks through OldEventDialog.
class OldEventAsker : public OutdatedEventAsker {
public:
    explicit OldEventAsker(QWidget* owner) : owner_(owner) {}
    int askAboutOutdatedEvent(const std::string& line) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace quillo
