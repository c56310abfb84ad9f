// The alert of a due event (template 700), and the presenter through which
// the due check shows alerts, starts programs and beeps.
#pragma once

#include <QPointer>

#include "core/due_check.h"
#include "platform/dialog.h"

namespace quillo {

class EventAlertDialog : public Dialog {
public:
    EventAlertDialog(const AlertInfo& info, QWidget* owner);

    // 1 when the user chose to delete the event in this alert. Each alert
    // keeps its own answer: a second alert opened above it answers apart.
    std::uint32_t deleteRequested() const { return deleteRequested_; }

protected:
    void initDialog() override;
    void command(int id) override;
    void closeRequest() override {}  // only the buttons end an alert

private:
    AlertInfo info_;
    std::uint32_t deleteRequested_ = 0;
};

class QtAlertPresenter : public AlertPresenter {
public:
    explicit QtAlertPresenter(QWidget* owner) : owner_(owner) {}
    int presentAlert(const AlertInfo& info) override;
    void launchProgram(const std::string& program) override;
    void beepSweep() override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace quillo
