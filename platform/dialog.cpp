#include "platform/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QWindow>
#include <utility>

#include "platform/dialog_control.h"
#include "platform/modal_gate.h"
#include "platform/screen.h"
#include "platform/spin_box.h"
#include "platform/xcb_support.h"

namespace quillo {

namespace {

// Created at the first call, so it can be set at any point of program start. It is empty until a
// handler is set, and F1 then has no effect.
std::function<void(int)>& helpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

// Pels of the border drawn around a dialog that has no title bar.
constexpr int BorderWidth = 2;
// Pels a title bar takes beside its text: the window icon and the buttons.
constexpr int TitleBarExtras = 110;

Qt::WindowFlags frameFlags(std::uint32_t frame) {
    Qt::WindowFlags flags;
    if (frame & TitleBar) {
        // A window that can be minimised is an ordinary top-level window:
        // window managers give dialogs no minimise button.
        flags = (frame & MinimizeButton) ? Qt::Window : Qt::Dialog;
        // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets just the
        // buttons added below.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (frame & SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // This adds the system menu even where the frame lacks SystemMenu, but no close button.
        if (frame & MinimizeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    } else {
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    }
    // Staying on top is only half of SystemModal; the constructor sets the modality that blocks
    // the other windows.
    if (frame & SystemModal) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

QString utf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

// Puts the frame's Motif hints on the window, unmapped, before the window
// manager frames it. Qt's own hints let a fixed-size window be resized and
// leave the decorations of a title-bar-only window to the window manager.
void setFrameHints(QWidget* window, std::uint32_t frame) {
    xcb_connection_t* c = qtXcbConnection();
    if (c == nullptr || window->windowHandle() == nullptr || window->windowHandle()->handle() == nullptr) return;
    const MotifHints hints = motifHintsFor(frame);
    if (!hints.given) return;
    const std::uint32_t values[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
    // Asked of the server once: every dialog's showing would pay a round trip.
    static const xcb_atom_t atom = internAtom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom, atom, 32, 5,
                        values);
    xcb_flush(c);
}

}  // namespace

MotifHints motifHintsFor(std::uint32_t frame) {
    MotifHints hints;
    if (!(frame & TitleBar)) return hints;  // no frame at all: Qt's hints say so
    hints.given = true;
    hints.flags = MotifFlagFunctions | MotifFlagDecorations;
    hints.functions = MotifFunctionMove;
    hints.decorations = MotifDecorBorder | MotifDecorTitle;
    if (frame & SystemMenu) {
        hints.functions |= MotifFunctionClose;
        hints.decorations |= MotifDecorMenu;
    }
    if (frame & MinimizeButton) {
        hints.functions |= MotifFunctionMinimize;
        hints.decorations |= MotifDecorMenu | MotifDecorMinimize;
    }
    return hints;
}

// Turns the template's mnemonic mark ~ into Qt's &. "~Save" becomes "&Save", and "A~~B & C"
// becomes "A~B && C". A null text gives an empty string.
QString mnemonicText(const char* text) {
    QString out;
    if (text == nullptr) return out;
    const QString in = QString::fromUtf8(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar ch = in[i];
        if (ch == u'~') {
            if (i + 1 < in.size() && in[i + 1] == u'~') {
                out += u'~';
                // Skips the second tilde of the pair, which would otherwise be read as a mark of
                // its own.
                ++i;
            } else {
                out += u'&';
            }
        } else if (ch == u'&') {
            // Qt takes a single & for a mnemonic, so one meant to be seen has to be doubled.
            out += QStringLiteral("&&");
        } else {
            out += ch;
        }
    }
    return out;
}

// English needs both language 1 and an English text; otherwise the German one is used.
QString templateText(const char* de, const char* en, int language) {
    return mnemonicText(language == 1 && en != nullptr ? en : de);
}

void setHelpRequestHandler(std::function<void(int windowId)> handler) { helpHandler() = std::move(handler); }

// initDialog is not called here but by run and open: a virtual call from this constructor would
// not reach the override of the derived class.
Dialog::Dialog(const DialogTemplate& templ, QWidget* owner)
    : QDialog(owner, frameFlags(templ.frame)), templ_(templ) {
    // The program ends its message loop itself; no dialog ends it by closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (templ_.frame & SystemModal) setWindowModality(Qt::ApplicationModal);

    // One unit is a quarter of the average character width and an eighth of the font height. With
    // a font 8 pels wide and 16 high, both factors are 2, and a template of 100 by 50 units gets a
    // client area of 200 by 100 pels.
    const QFontMetrics metrics(font());
    xUnit_ = metrics.averageCharWidth() / 4.0;
    yUnit_ = metrics.height() / 8.0;
    // Needed before the size is fixed and the controls are placed, as both add it. Without a title
    // bar the example above becomes 204 by 104 pels.
    border_ = (templ_.frame & TitleBar) ? 0 : BorderWidth;

    setWindowTitle(utf8(templ_.titleDe));
    const QSize client(qRound(templ_.cx * xUnit_), qRound(templ_.cy * yUnit_));
    setFixedSize(client + QSize(2 * border_, 2 * border_));
    buildControls();

    moveFrameTo(this, qRound(templ_.x * xUnit_), qRound(templ_.y * yUnit_));
}

Dialog::~Dialog() = default;

// The same width in units can differ by a pel: with xUnit_ 1.75, a control at x 1 and 1 unit wide
// runs from 2 to 4, and its neighbour at x 2 from 4 to 5, without gap or overlap.
QRect Dialog::unitRect(int x, int y, int cx, int cy) const {
    // Left and right edge, bottom and top edge each rounded on their own, so
    // controls that meet in dialog units meet in pels.
    const int left = qRound(x * xUnit_), right = qRound((x + cx) * xUnit_);
    // Template y counts upwards from the bottom edge, Qt's downwards from the top. In a template
    // 100 units high with yUnit_ 2, a control at y 10 and 12 high gets top 156 and bottom 180.
    const int top = qRound((templ_.cy - y - cy) * yUnit_), bottom = qRound((templ_.cy - y) * yUnit_);
    return QRect(border_ + left, border_ + top, right - left, bottom - top);
}

void Dialog::buildControls() {
    QFrame* border = nullptr;
    if (border_ > 0) {
        border = new QFrame(this);
        border->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
        border->setGeometry(rect());
    }

    // The handlers call through `this` when something happens, so in a finished dialog the
    // overrides of the derived class answer.
    const ControlHandlers handlers{
        [this](int id) { command(id); },
        [this](int id, Notify notification) { control(id, notification); },
    };
    ControlBuild build;
    for (const ControlTemplate& c : templ_.controls) {
        std::unique_ptr<Control> made = makeControl(c, this, unitRect(c.x, c.y, c.cx, c.cy), handlers, build);
        // byWidget_ only borrows the pointer and controls_ owns the control, so this entry has to
        // be made before the move. Ids must be unique within a template, or a later control would
        // replace an earlier one that byWidget_ still refers to.
        byWidget_[made->widget()] = made.get();
        controls_[c.id] = std::move(made);
    }

    // A static with a mnemonic gives the focus to the next control that takes it.
    for (auto it = templ_.controls.begin(); it != templ_.controls.end(); ++it) {
        // Never null: the loop above has made a control for each id. The search needs that loop
        // finished, since a buddy stands later in the template than its label.
        Control* label = controlOf(it->id);
        if (!label->wantsBuddy()) continue;
        for (auto next = it + 1; next != templ_.controls.end(); ++next) {
            QWidget* target = item(next->id);
            if (target->focusPolicy() != Qt::NoFocus) {
                label->setBuddy(target);
                break;
            }
        }
    }

    // Group boxes are frames behind the controls placed inside them.
    for (QWidget* group : build.groupBoxes) group->lower();
    // Lowered last, so that the border lies beneath the group boxes as well.
    if (border != nullptr) border->lower();
}

// Shows the dialog modally and returns the value given to dismiss. A second run of the same object
// skips initDialog, so the controls keep what they held. If initDialog itself dismisses, exec must
// not follow, since it would show the window and wait for an end that has already come.
int Dialog::run() {
    dismissing_ = false;
    if (!initialised_) {
        initialised_ = true;
        initDialog();
    }
    if (dismissing_) return result();  // ended while opening: never shown
    waitAtModalGate(this);
    return exec();
}

// The modeless counterpart of run: it returns as soon as the window is shown.
void Dialog::open() {
    dismissing_ = false;
    if (!initialised_) {
        initialised_ = true;
        initDialog();
    }
    if (dismissing_) return;
    show();
}

void Dialog::dismiss(int result) {
    // Set before done, so that a close event arriving meanwhile is accepted instead of becoming a
    // closeRequest.
    dismissing_ = true;
    QDialog::done(result);
}

Control* Dialog::controlOf(int id) const {
    const auto it = controls_.find(id);
    return it != controls_.end() ? it->second.get() : nullptr;
}

LineList* Dialog::linesOf(int id) const {
    Control* c = controlOf(id);
    return c != nullptr ? c->lines() : nullptr;
}

SpinBox* Dialog::spinOf(int id) const {
    Control* c = controlOf(id);
    return c != nullptr ? c->spin() : nullptr;
}

ValueSet* Dialog::valueSetOf(int id) const {
    Control* c = controlOf(id);
    return c != nullptr ? c->valueSet() : nullptr;
}

QWidget* Dialog::item(int id) const {
    const Control* c = controlOf(id);
    return c != nullptr ? c->widget() : nullptr;
}

void Dialog::setItemText(int id, const QString& text) {
    Control* c = controlOf(id);
    if (c == nullptr) return;
    // Noted for relabel, which then leaves this text alone, even an empty one. initDialog may
    // therefore set texts before or after it relabels.
    textSetByCode_.insert(id);
    c->setText(text);
}

QString Dialog::itemText(int id) const {
    const Control* c = controlOf(id);
    return c != nullptr ? c->text() : QString();
}

void Dialog::enableItem(int id, bool enabled) {
    if (QWidget* w = item(id)) w->setEnabled(enabled);
}

bool Dialog::isItemEnabled(int id) const {
    const QWidget* w = item(id);
    // Asks only about the control and its parents below the dialog, so a disabled dialog window
    // does not make its controls count as disabled.
    return w != nullptr && w->isEnabledTo(this);
}

void Dialog::setChecked(int id, bool checked) {
    if (Control* c = controlOf(id)) c->setChecked(checked);
}

bool Dialog::isChecked(int id) const {
    const Control* c = controlOf(id);
    return c != nullptr && c->isChecked();
}

void Dialog::setSpinRange(int id, int low, int high) {
    if (SpinBox* spin = spinOf(id)) spin->setRangeQuietly(low, high);
}

void Dialog::setSpinValue(int id, int value) {
    if (SpinBox* spin = spinOf(id)) spin->setValueQuietly(value);
}

int Dialog::spinValue(int id) const {
    const SpinBox* spin = spinOf(id);
    return spin != nullptr ? spin->value() : 0;
}

void Dialog::setTextLimit(int id, int characters) {
    if (Control* c = controlOf(id)) c->setTextLimit(characters);
}

void Dialog::listClear(int id) {
    if (LineList* list = linesOf(id)) list->clear();
}

void Dialog::listAppend(int id, const QString& line) {
    if (LineList* list = linesOf(id)) list->append(line);
}

void Dialog::listSetLines(int id, const QStringList& lines, bool keepView) {
    if (LineList* list = linesOf(id)) list->setLines(lines, keepView);
}

int Dialog::listCount(int id) const {
    const LineList* list = linesOf(id);
    return list != nullptr ? list->count() : 0;
}

int Dialog::listSelection(int id) const {
    const LineList* list = linesOf(id);
    return list != nullptr ? list->selection() : -1;
}

void Dialog::listSelect(int id, int index) {
    if (LineList* list = linesOf(id)) list->select(index);
}

void Dialog::listSetTopLine(int id, int index) {
    if (LineList* list = linesOf(id)) list->setTopLine(index);
}

void Dialog::listSetDoubleClickEnters(int id, bool enters) {
    if (LineList* list = linesOf(id)) list->setDoubleClickEnters(enters);
}

QString Dialog::listItemText(int id, int index) const {
    const LineList* list = linesOf(id);
    return list != nullptr ? list->line(index) : QString();
}

void Dialog::valueSetSetSize(int id, int rows, int columns) {
    if (ValueSet* set = valueSetOf(id)) set->setSize(rows, columns);
}

void Dialog::valueSetSetText(int id, int row, int column, const QString& text) {
    if (ValueSet* set = valueSetOf(id)) set->setText(row, column, text);
}

QString Dialog::valueSetText(int id, int row, int column) const {
    const ValueSet* set = valueSetOf(id);
    return set != nullptr ? set->text(row, column) : QString();
}

void Dialog::valueSetEnableCell(int id, int row, int column, bool enabled) {
    if (ValueSet* set = valueSetOf(id)) set->enableCell(row, column, enabled);
}

bool Dialog::valueSetIsCellEnabled(int id, int row, int column) const {
    const ValueSet* set = valueSetOf(id);
    return set != nullptr && set->isCellEnabled({row, column});
}

void Dialog::valueSetSelect(int id, int row, int column) {
    if (ValueSet* set = valueSetOf(id)) set->select({row, column});
}

ValueSetCell Dialog::valueSetSelection(int id) const {
    const ValueSet* set = valueSetOf(id);
    return set != nullptr ? set->selection() : ValueSetCell{};
}

// Switches the title and the template's own texts to `language`. Where there is no English title
// the German one stays.
void Dialog::relabel(int language) {
    if (templ_.titleDe != nullptr) {
        setWindowTitle(utf8(language == 1 && templ_.titleEn != nullptr ? templ_.titleEn : templ_.titleDe));
    }
    for (const ControlTemplate& c : templ_.controls) {
        // A text the dialog's code has put in (an event's line, a date) stays.
        if (textSetByCode_.count(c.id) != 0) continue;
        // A control marked NotRelabelled is given language 0 whatever was asked for.
        if (Control* control = controlOf(c.id)) control->showTemplateText((c.style & NotRelabelled) ? 0 : language);
    }
}

// Unlike setItemText, this leaves no note, so a later relabel puts the template's title back; set
// the title after it.
void Dialog::setTitle(const QString& title) { setWindowTitle(title); }

// Works with the frame's size at the time of the call, so widening by makeRoomForTitle has to come
// first. A frame 400 wide on a screen of 1920 lands at x 760.
void Dialog::centre() {
    moveFrameTo(this, (ScreenWidth - frameWidth(this)) / 2, (ScreenHeight - frameHeight(this)) / 2);
}

// The control whose widget, or a part of it (a spin button's field), has the focus.
Control* Dialog::focusedControl() const {
    // Climbs from the focused widget towards the dialog, because byWidget_ knows only the outer
    // widget of a control.
    for (const QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        const auto it = byWidget_.find(w);
        if (it != byWidget_.end()) return it->second;
    }
    return nullptr;
}

Control* Dialog::defaultButton() const {
    for (const auto& [id, control] : controls_) {
        if (control->isDefaultButton()) return control.get();
    }
    return nullptr;
}

void Dialog::showEvent(QShowEvent* e) {
    // The native window exists now and is mapped after this event.
    setFrameHints(this, templ_.frame);
    QDialog::showEvent(e);
}

bool Dialog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) activated(true);
    if (e->type() == QEvent::WindowDeactivate) activated(false);
    return QDialog::event(e);
}

void Dialog::closeEvent(QCloseEvent* e) {
    // Only the window system's close (title bar, window menu, Alt+F4, task
    // list) is the user's request; a close from code, as when the
    // application quits and closes its windows, goes through.
    if (dismissing_ || !isVisible() || !e->spontaneous()) {
        e->accept();
        return;
    }
    // The window stays open unless closeRequest ends it; an empty override thus makes the close
    // button do nothing.
    e->ignore();
    closeRequest();
}

void Dialog::keyPressEvent(QKeyEvent* e) {
    // Enter on the keypad carries KeypadModifier, so it would not pass as a plain key without the
    // second test.
    const bool plain = e->modifiers() == Qt::NoModifier ||
                       (e->key() == Qt::Key_Enter && e->modifiers() == Qt::KeypadModifier);
    if (plain && e->key() == Qt::Key_Escape) {
        e->accept();
        reject();
        return;
    }
    if (plain && e->key() == Qt::Key_F1) {
        e->accept();
        if (helpHandler()) helpHandler()(templ_.id);
        return;
    }
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Accepted even if no control or button takes it, so Enter never reaches QDialog's own
        // handling of default buttons.
        e->accept();
        // A push button, list box or value set with the focus takes Enter.
        if (Control* focused = focusedControl(); focused != nullptr && focused->takeEnter()) return;
        // Elsewhere Enter is the default button's, where the template marks one.
        const Control* button = defaultButton();
        // A disabled or hidden default button swallows the key.
        if (button != nullptr && button->widget()->isEnabled() && button->widget()->isVisible())
            command(button->controlTemplate().id);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Escape counts as the Cancel button: command decides, and a dialog that ignores DidCancel stays
// open. The dialog object must outlive the command call, since the flag is reset after it.
void Dialog::reject() {
    if (rejecting_) return;  // a handler that rejects again does not loop
    rejecting_ = true;
    command(DidCancel);
    rejecting_ = false;
}

// Empty, so that QDialog's own way of accepting cannot close the dialog past command and dismiss.
void Dialog::accept() {}

// Widens the dialog, never narrows it, until the title fits, and stretches the controls sideways
// in proportion. At width 200 with a title of 190 pels, 300 are needed and the factor is 1.5: a
// control at x 20 and 60 wide moves to 30 and becomes 90 wide. Heights stay.
void Dialog::makeRoomForTitle(const QString& title) {
    QFont titleFont = font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + TitleBarExtras;
    if (width() >= needed) return;
    const double factor = static_cast<double>(needed) / width();
    // Direct children only, the drawn border among them; widgets deeper down are placed relative
    // to their own parent.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        child->setGeometry(static_cast<int>(g.x() * factor), g.y(), static_cast<int>(g.width() * factor), g.height());
    }
    setFixedWidth(needed);
}

}  // namespace quillo
