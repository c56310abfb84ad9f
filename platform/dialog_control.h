// One control of a Dialog behind the small interface its accessors use. Each
// kind answers the calls that apply to it and leaves the others at their
// defaults (nothing set, nothing read), so an accessor asks the control of
// an id and never the widget for its type.
#pragma once

#include <QButtonGroup>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_template.h"

class QWidget;

namespace quillo {

class SpinBox;
class ValueSet;

// The lines of a list box or a drop-down, as Dialog's list accessors see them.
class LineList {
public:
    virtual void clear() = 0;
    virtual void append(const QString& line) = 0;
    virtual void setLines(const QStringList& lines, bool keepView) = 0;
    virtual int count() const = 0;
    virtual int selection() const = 0;  // -1 when nothing is selected
    virtual void select(int index) = 0;
    virtual QString line(int index) const = 0;  // empty outside the list
    // List boxes only.
    virtual void setTopLine(int index) { (void)index; }
    virtual void setDoubleClickEnters(bool enters) { (void)enters; }

protected:
    ~LineList() = default;
};

class Control {
public:
    virtual ~Control() = default;

    const ControlTemplate& controlTemplate() const { return templ_; }
    QWidget* widget() const { return widget_; }

    // Shows the template's text in `language` (statics, buttons, group
    // boxes); fields and lists keep what they hold.
    virtual void showTemplateText(int language) { (void)language; }
    // The text of setItemText and itemText.
    virtual void setText(const QString& text) { (void)text; }
    virtual QString text() const { return {}; }
    virtual void setChecked(bool checked) { (void)checked; }
    virtual bool isChecked() const { return false; }
    virtual void setTextLimit(int characters) { (void)characters; }
    virtual bool isDefaultButton() const { return false; }
    // Enter pressed while the control has the focus: whether the control
    // took it. Otherwise Enter belongs to the default button.
    virtual bool takeEnter() { return false; }
    // A static whose text has a mnemonic hands the focus to a control after it.
    virtual bool wantsBuddy() const { return false; }
    virtual void setBuddy(QWidget* buddy) { (void)buddy; }

    // The kinds with more to them: nullptr for every other kind.
    virtual LineList* lines() { return nullptr; }
    virtual SpinBox* spin() { return nullptr; }
    virtual ValueSet* valueSet() { return nullptr; }

protected:
    Control(const ControlTemplate& templ, QWidget* widget) : templ_(templ), widget_(widget) {}

private:
    const ControlTemplate& templ_;
    QWidget* widget_;
};

// Where controls report: push buttons give commands, the others notifications.
struct ControlHandlers {
    std::function<void(int id)> command;
    std::function<void(int id, Notify notification)> notify;
};

// What building a dialog's controls one after the other carries from one
// control to the next.
struct ControlBuild {
    QButtonGroup* radioGroup = nullptr;  // of the radio buttons just before
    std::vector<QWidget*> groupBoxes;    // frames that go behind the other controls
};

// Makes the control of `templ` on `parent` in `box` (pels; the template's
// place), styled as the template says, with its German text.
std::unique_ptr<Control> makeControl(const ControlTemplate& templ, QWidget* parent, QRect box,
                                     const ControlHandlers& handlers, ControlBuild& build);

}  // namespace quillo
