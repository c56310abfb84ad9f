/*
 * Builds the Qt widget for each entry of a dialog template and puts it behind the Control
 * interface. makeControl picks the class through makeKind, then places the widget, applies the
 * style bits and shows the German text. User actions travel the other way: the widget's signals or
 * callbacks run small lambdas that hold copies of a handler and the template id. ControlBuild
 * carries state between calls, so controls must be made in template order. The caller owns the
 * Control and the parent owns the widget; the template must outlive the Control, which keeps a
 * reference to it.
 */
#include "platform/dialog_control.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

#include "platform/list_box.h"
#include "platform/spin_box.h"
#include "platform/value_set.h"

namespace quillo {

namespace {

// An entry field takes this many characters until its dialog sets a limit.
constexpr int DefaultTextLimit = 32;

QString utf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

// Steps over "~~" pairs, so "a~~b~c" has a mnemonic (the c) while "a~~b" has none. A single "~" at
// the very end marks nothing and gives false.
bool hasMnemonic(const char* text) {
    if (text == nullptr) return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '~') continue;
        if (p[1] != '~') return p[1] != '\0';
        ++p;  // "~~" is a plain tilde
    }
    return false;
}

// The template's raw text in `language`: the German one where there is no English.
const char* rawText(const ControlTemplate& c, int language) {
    // Any language but 1 gives the German text. The result can be null, so the callers test `de`
    // first.
    return language == 1 && c.en != nullptr ? c.en : c.de;
}

// Runs `f` on `w` with its signals blocked, so that values set by the code
// send no notification.
template <typename W, typename F>
void quietly(W* w, F&& f) {
    // Blocks every signal of `w`, not just the one a control reports with, and puts back the
    // earlier blocking state when the scope ends.
    const QSignalBlocker blocker(w);
    std::forward<F>(f)();
}

class StaticControl final : public Control {
public:
    StaticControl(const ControlTemplate& c, QWidget* parent) : Control(c, new QLabel(parent)) {
        // The default format would guess, and show text that contains tags as rich text.
        label()->setTextFormat(Qt::PlainText);
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (c.kind != ControlKind::StaticLeft) horizontal = Qt::AlignHCenter;
        // The style bit wins over the kind: a StaticCentre with RightAligned ends up
        // right-aligned, still at the top of its box.
        if (c.style & RightAligned) horizontal = Qt::AlignRight;
        label()->setAlignment(horizontal |
                              (c.kind == ControlKind::StaticCentreBoth ? Qt::AlignVCenter : Qt::AlignTop));
    }

    void showTemplateText(int language) override {
        const ControlTemplate& c = controlTemplate();
        // A static without German text is filled by the dialog's code; returning here keeps a
        // change of language from wiping that text.
        if (c.de == nullptr) return;
        const char* raw = rawText(c, language);
        // Without a buddy a label shows "&" as it stands.
        label()->setText(wantsBuddy() ? mnemonicText(raw)
                                      : utf8(raw).replace(QStringLiteral("~~"), QStringLiteral("~")));
    }
    void setText(const QString& text) override { label()->setText(text); }
    QString text() const override { return label()->text(); }
    bool wantsBuddy() const override {
        // Looks at both languages, so the answer does not change with the one on display: with
        // "~Name" and "Name" the label wants a buddy in either.
        return hasMnemonic(controlTemplate().de) || hasMnemonic(controlTemplate().en);
    }
    void setBuddy(QWidget* buddy) override { label()->setBuddy(buddy); }

private:
    // The cast holds because the constructor made a QLabel and Control never exchanges its widget.
    // The same goes for the casting accessors of the other classes.
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// Push buttons, check boxes and radio buttons: a text with a mnemonic.
class ButtonControl : public Control {
public:
    ButtonControl(const ControlTemplate& c, QAbstractButton* button) : Control(c, button) {}

    void showTemplateText(int language) override {
        if (controlTemplate().de != nullptr) button()->setText(mnemonicText(rawText(controlTemplate(), language)));
    }
    // Takes the text in Qt's form, where "&" marks the mnemonic; "~" is translated only for
    // template texts.
    void setText(const QString& text) override { button()->setText(text); }
    QString text() const override { return button()->text(); }
    bool isChecked() const override { return button()->isChecked(); }

protected:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

class PushButtonControl final : public ButtonControl {
public:
    PushButtonControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : ButtonControl(c, new QPushButton(parent)) {
        // In a QDialog a push button is auto-default and becomes the default one when it gets the
        // focus. With that off, isDefaultButton keeps following the template's Default bit.
        push()->setAutoDefault(false);
        push()->setDefault((c.style & Default) != 0);
        // The button is also the context object, so the connection ends with it. The lambda uses
        // copies and needs neither this object nor `handlers` later.
        QObject::connect(push(), &QPushButton::clicked, push(), [command = handlers.command, id = c.id] { command(id); });
    }

    bool isDefaultButton() const override { return push()->isDefault(); }
    // A push button with the focus is pressed, as Space presses it.
    bool takeEnter() override {
        // click() ignores a disabled button by itself but would press a hidden one. Enter counts
        // as taken either way, so it does not go on to the default button.
        if (push()->isEnabled() && push()->isVisible()) push()->click();
        return true;
    }

private:
    QPushButton* push() const { return static_cast<QPushButton*>(widget()); }
};

// Check boxes and radio buttons.
class CheckControl final : public ButtonControl {
public:
    CheckControl(const ControlTemplate& c, QAbstractButton* button, const ControlHandlers& handlers)
        : ButtonControl(c, button) {
        // clicked comes from the user's clicks and not from setChecked, so setChecked needs no
        // signal blocking. A click on a radio button that is already checked notifies again.
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [notify = handlers.notify, id = c.id] { notify(id, Notify::Clicked); });
    }

    void setChecked(bool checked) override {
        QButtonGroup* group = button()->group();
        if (!checked && group != nullptr && group->exclusive()) {
            // An exclusive group refuses to lose its last checked button.
            group->setExclusive(false);
            button()->setChecked(false);
            // Exclusive again, though now with no button checked: unchecking A in a group of A and
            // B leaves both off until one is chosen.
            group->setExclusive(true);
            return;
        }
        button()->setChecked(checked);
    }
};

class GroupBoxControl final : public Control {
public:
    GroupBoxControl(const ControlTemplate& c, QWidget* parent) : Control(c, new QGroupBox(parent)) {}

    void showTemplateText(int language) override {
        if (controlTemplate().de != nullptr) group()->setTitle(mnemonicText(rawText(controlTemplate(), language)));
    }
    void setText(const QString& text) override { group()->setTitle(text); }
    QString text() const override { return group()->title(); }

private:
    QGroupBox* group() const { return static_cast<QGroupBox*>(widget()); }
};

class EntryFieldControl final : public Control {
public:
    EntryFieldControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : Control(c, new QLineEdit(parent)) {
        // Set before the text, which is cut to it: a template text of 40 characters keeps its
        // first 32, and a higher limit set later does not bring the rest back.
        entry()->setMaxLength(DefaultTextLimit);
        if (c.style & Password) entry()->setEchoMode(QLineEdit::Password);
        if (c.style & RightAligned) entry()->setAlignment(Qt::AlignRight);
        entry()->setText(utf8(c.de));
        // Connected after the template text is in, so filling the field sends no Changed.
        // textChanged also fires for text set by code, hence the blocking in setText and
        // setTextLimit.
        QObject::connect(entry(), &QLineEdit::textChanged, entry(),
                         [notify = handlers.notify, id = c.id] { notify(id, Notify::Changed); });
    }

    void setText(const QString& text) override { quietly(entry(), [&] { entry()->setText(text); }); }
    QString text() const override { return entry()->text(); }
    // Lowering the limit cuts the text already there, "abcdef" to "abcd" at 4, and that would
    // otherwise report a change.
    void setTextLimit(int characters) override { quietly(entry(), [&] { entry()->setMaxLength(characters); }); }

private:
    QLineEdit* entry() const { return static_cast<QLineEdit*>(widget()); }
};

class SpinButtonControl final : public Control {
public:
    SpinButtonControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : Control(c, new SpinBox(parent)) {
        SpinBox* box = spin();
        // Only the inner line edit is read-only, so the arrows still step the value; a read-only
        // spin box would stop them too.
        if (c.style & ReadOnly) box->lineEdit()->setReadOnly(true);
        if (c.style & RightAligned) box->setAlignment(Qt::AlignRight);
        QObject::connect(box, &QSpinBox::valueChanged, box, [notify = handlers.notify, id = c.id, box] {
            if (box->takeChange()) notify(id, Notify::Changed);
        });
    }

    void setText(const QString& text) override {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // " 12 " sets 12. Empty text, "12a" or a number too large for int leaves the value as it
        // was.
        if (ok) spin()->setValueQuietly(value);
    }
    // Casts for itself because spin() is not const.
    QString text() const override { return QString::number(static_cast<SpinBox*>(widget())->value()); }
    SpinBox* spin() override { return static_cast<SpinBox*>(widget()); }
};

// Is its own LineList: the pointer from lines() is valid as long as the control, and must not be
// deleted through.
class ListBoxControl final : public Control, public LineList {
public:
    ListBoxControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : Control(c, new ListBox(parent)), notify_(handlers.notify) {
        list()->onSelected = [notify = handlers.notify, id = c.id] { notify(id, Notify::Selected); };
        list()->onEnter = [notify = handlers.notify, id = c.id] { notify(id, Notify::Enter); };
    }

    QString text() const override { return line(selection()); }
    bool takeEnter() override {
        // Sent even when no line is selected, so the receiver has to look at selection() first.
        notify_(controlTemplate().id, Notify::Enter);
        return true;
    }
    LineList* lines() override { return this; }

    void clear() override { list()->clear(); }
    void append(const QString& line) override { list()->append(line); }
    void setLines(const QStringList& lines, bool keepView) override { list()->setLines(lines, keepView); }
    int count() const override { return list()->count(); }
    int selection() const override { return list()->selection(); }
    void select(int index) override { list()->select(index); }
    QString line(int index) const override { return list()->line(index); }
    void setTopLine(int index) override { list()->scrollToTop(index); }
    void setDoubleClickEnters(bool enters) override { list()->setDoubleClickEnters(enters); }

private:
    ListBox* list() const { return static_cast<ListBox*>(widget()); }

    std::function<void(int, Notify)> notify_;
};

class DropDownControl final : public Control, public LineList {
public:
    DropDownControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : Control(c, new QComboBox(parent)) {
        combo()->setEditable(false);
        // Fires when the index changes, so picking the entry that is already selected sends
        // nothing.
        QObject::connect(combo(), &QComboBox::currentIndexChanged, combo(),
                         [notify = handlers.notify, id = c.id] { notify(id, Notify::Selected); });
    }

    QString text() const override { return combo()->currentText(); }
    LineList* lines() override { return this; }

    void clear() override { quietly(combo(), [&] { combo()->clear(); }); }
    void append(const QString& line) override {
        quietly(combo(), [&] {
            // A combo box selects its first entry by itself; a list keeps
            // no selection until one is made.
            const int selected = combo()->currentIndex();
            combo()->addItem(line);
            // In an empty box `selected` is -1, addItem moves the index to 0 and this takes it
            // back to -1. A selection of 2 stays 2.
            combo()->setCurrentIndex(selected);
        });
    }
    // The view flag has no effect on a drop-down: clear() drops the selection and append() keeps
    // it at none, all without a notification.
    void setLines(const QStringList& lines, bool) override {
        clear();
        for (const QString& line : lines) append(line);
    }
    int count() const override { return combo()->count(); }
    int selection() const override { return combo()->currentIndex(); }
    void select(int index) override {
        // With three entries, 2 selects the last one, while 3 or -1 clears the selection.
        quietly(combo(), [&] { combo()->setCurrentIndex(index >= 0 && index < combo()->count() ? index : -1); });
    }
    QString line(int index) const override { return index >= 0 ? combo()->itemText(index) : QString(); }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

class ValueSetControl final : public Control {
public:
    ValueSetControl(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers)
        : Control(c, new ValueSet(parent)), notify_(handlers.notify) {
        valueSet()->onSelected = [notify = handlers.notify, id = c.id] { notify(id, Notify::Selected); };
        valueSet()->onEnter = [notify = handlers.notify, id = c.id] { notify(id, Notify::Enter); };
    }

    QString text() const override {
        const ValueSetCell at = cells()->selection();
        return cells()->text(at.row, at.column);
    }
    // Enter on the selected cell tells only when that cell is enabled.
    bool takeEnter() override {
        // Enter on a disabled cell is still taken, so it does not press the default button
        // instead.
        if (cells()->isCellEnabled(cells()->selection())) notify_(controlTemplate().id, Notify::Enter);
        return true;
    }
    ValueSet* valueSet() override { return cells(); }

private:
    ValueSet* cells() const { return static_cast<ValueSet*>(widget()); }

    std::function<void(int, Notify)> notify_;
};

std::unique_ptr<Control> makeKind(const ControlTemplate& c, QWidget* parent, const ControlHandlers& handlers,
                                  ControlBuild& build) {
    // Any other kind ends a run of radio buttons: radio, radio, check box, radio makes two groups,
    // even without the Group bit.
    if (c.kind != ControlKind::RadioButton) build.radioGroup = nullptr;
    switch (c.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCentre:
    case ControlKind::StaticCentreBoth: return std::make_unique<StaticControl>(c, parent);
    case ControlKind::PushButton: return std::make_unique<PushButtonControl>(c, parent, handlers);
    case ControlKind::CheckBox: return std::make_unique<CheckControl>(c, new QCheckBox(parent), handlers);
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(parent);
        // The Group bit splits a run that nothing interrupts. The parent owns the group, which is
        // exclusive by default.
        if (build.radioGroup == nullptr || (c.style & Group)) build.radioGroup = new QButtonGroup(parent);
        build.radioGroup->addButton(radio);
        return std::make_unique<CheckControl>(c, radio, handlers);
    }
    case ControlKind::SpinButton: return std::make_unique<SpinButtonControl>(c, parent, handlers);
    case ControlKind::EntryField: return std::make_unique<EntryFieldControl>(c, parent, handlers);
    case ControlKind::ListBox: return std::make_unique<ListBoxControl>(c, parent, handlers);
    case ControlKind::DropDown: return std::make_unique<DropDownControl>(c, parent, handlers);
    case ControlKind::GroupBox: {
        auto control = std::make_unique<GroupBoxControl>(c, parent);
        // Only recorded here; putting the frames behind the other widgets is left to the caller.
        build.groupBoxes.push_back(control->widget());
        return control;
    }
    case ControlKind::ValueSet: return std::make_unique<ValueSetControl>(c, parent, handlers);
    }
    // Each ControlKind has its case above. A new kind needs one too, because makeControl uses the
    // result without a null test.
    return nullptr;
}

// The template's place of a control, fitted to what the widget needs.
QRect placeOf(const ControlTemplate& c, QWidget* w, QRect box) {
    QRect place = box;
    if (c.kind == ControlKind::DropDown) {
        // The template gives the open list; the closed box sits at its top.
        auto* combo = static_cast<QComboBox*>(w);
        const int closed = combo->sizeHint().height();
        place.setHeight(closed);
        const int line = std::max(1, QFontMetrics(combo->font()).height());
        // What is left below the closed box, in text lines: a box 120 high, a closed height of 24
        // and lines of 16 give (120 - 24) / 16 = 6 entries. A box too low for even one still shows
        // one.
        combo->setMaxVisibleItems(std::max(1, (box.height() - closed) / line));
    } else if (c.kind == ControlKind::EntryField || c.kind == ControlKind::SpinButton) {
        // A field one character high gets room for its frame, around the same middle.
        const int need = w->sizeHint().height();
        if (place.height() < need) {
            // Must come before setHeight, which would make the difference zero. With top 100,
            // height 16 and a need of 24 the field moves to 96 and spans 24, its middle still at
            // 108.
            place.moveTop(place.top() - (need - place.height()) / 2);
            place.setHeight(need);
        }
    }
    return place;
}

}  // namespace

std::unique_ptr<Control> makeControl(const ControlTemplate& c, QWidget* parent, QRect box,
                                     const ControlHandlers& handlers, ControlBuild& build) {
    std::unique_ptr<Control> control = makeKind(c, parent, handlers, build);
    QWidget* w = control->widget();
    // The widget has to exist by now, since placeOf asks for its size hint and sets the
    // drop-down's visible entries.
    w->setGeometry(placeOf(c, w, box));
    if (c.style & Disabled) w->setEnabled(false);
    // An explicit hide, so showing the parent later does not bring the control up.
    if (c.style & Hidden) w->setHidden(true);
    // The test for TabFocus leaves widgets such as labels alone; they take no focus, and
    // ClickFocus would give them some.
    if ((c.style & NoTabStop) && (w->focusPolicy() & Qt::TabFocus)) {
        // A push button without a tab stop never takes the focus, not by a
        // click either: Enter after the click stays with the focused control
        // (or the default button). Other controls still take it by a click.
        w->setFocusPolicy(c.kind == ControlKind::PushButton ? Qt::NoFocus : Qt::ClickFocus);
    }
    // Called here and not in Control's constructor, where the call would reach the base version
    // instead of the kind's own. 0 selects German.
    control->showTemplateText(0);
    return control;
}

}  // namespace quillo
