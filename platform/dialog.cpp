#include "platform/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <utility>
#include <vector>

#include "platform/list_box.h"
#include "platform/screen.h"

namespace quillo {

namespace {

std::function<void(int)>& helpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

// Pels of the border drawn around a dialog that has no title bar.
constexpr int BorderWidth = 2;
// An entry field takes this many characters until its dialog sets a limit.
constexpr int DefaultTextLimit = 32;

Qt::WindowFlags frameFlags(std::uint32_t frame) {
    Qt::WindowFlags flags;
    if (frame & TitleBar) {
        // A window that can be minimised is an ordinary top-level window:
        // window managers give dialogs no minimise button.
        flags = (frame & MinimizeButton) ? Qt::Window : Qt::Dialog;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (frame & SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (frame & MinimizeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    } else {
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    }
    if (frame & SystemModal) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

QString utf8(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

bool hasMnemonic(const char* text) {
    if (text == nullptr) return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '~') continue;
        if (p[1] != '~') return p[1] != '\0';
        ++p;  // "~~" is a plain tilde
    }
    return false;
}

bool isStatic(ControlKind kind) {
    return kind == ControlKind::StaticLeft || kind == ControlKind::StaticCentre ||
           kind == ControlKind::StaticCentreBoth;
}

// A spin box whose field can be made read-only while its arrows go on working.
// It tells a change only when the value differs from the one last told or
// set by the code (Qt repeats the value when Enter is pressed in the field).
class SpinBox final : public QSpinBox {
public:
    explicit SpinBox(QWidget* parent) : QSpinBox(parent), last_(value()) {}
    using QSpinBox::lineEdit;

    bool takeChange() {
        if (value() == last_) return false;
        last_ = value();
        return true;
    }
    void setQuietly(const std::function<void()>& f) {
        const QSignalBlocker blocker(this);
        f();
        last_ = value();
    }

private:
    int last_;
};

// A grid of text cells, rows and columns counted from 1. Enabled cells are
// drawn on the base colour in bold, the way a field that takes input looks;
// disabled cells lie flat on the window colour with greyed text.
class ValueSet final : public QWidget {
public:
    explicit ValueSet(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        cells_.resize(1);
    }

    std::function<void(Notify)> notify;

    void setSize(int rows, int columns) {
        rows_ = std::max(rows, 1);
        columns_ = std::max(columns, 1);
        cells_.assign(static_cast<std::size_t>(rows_ * columns_), Cell{});
        if (!contains(selected_)) selected_ = {};
        update();
    }

    void setText(int row, int column, const QString& text) {
        if (Cell* c = cell({row, column})) c->text = text;
        update();
    }

    QString text(int row, int column) const {
        const Cell* c = cell({row, column});
        return c != nullptr ? c->text : QString();
    }

    void enableCell(int row, int column, bool enabled) {
        if (Cell* c = cell({row, column})) c->enabled = enabled;
        update();
    }

    bool isCellEnabled(ValueSetCell at) const {
        const Cell* c = cell(at);
        return c != nullptr && c->enabled;
    }

    void select(ValueSetCell at) {
        selected_ = contains(at) ? at : ValueSetCell{};
        update();
    }

    ValueSetCell selection() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& pal = palette();
        const bool active = isEnabled();
        painter.fillRect(rect(), pal.color(QPalette::Mid));
        QFont bold = font();
        bold.setBold(true);
        for (int r = 1; r <= rows_; ++r) {
            for (int c = 1; c <= columns_; ++c) {
                const ValueSetCell at{r, c};
                const QRect box = cellRect(at);
                const bool enabled = active && isCellEnabled(at);
                const bool selected = at == selected_;
                QColor background = pal.color(enabled ? QPalette::Base : QPalette::Window);
                QColor foreground = enabled ? pal.color(QPalette::Active, QPalette::Text)
                                            : pal.color(QPalette::Disabled, QPalette::WindowText);
                if (selected && enabled) {
                    background = pal.color(QPalette::Highlight);
                    foreground = pal.color(QPalette::HighlightedText);
                }
                painter.fillRect(box, background);
                if (selected && !enabled) {
                    painter.setPen(pal.color(QPalette::Highlight));
                    painter.drawRect(box.adjusted(0, 0, -1, -1));
                }
                painter.setFont(enabled ? bold : font());
                painter.setPen(foreground);
                painter.drawText(box, Qt::AlignCenter, text(r, c));
                if (selected && hasFocus()) {
                    QStyleOptionFocusRect option;
                    option.initFrom(this);
                    option.rect = box.adjusted(2, 2, -2, -2);
                    option.backgroundColor = background;
                    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        choose(cellAt(e->position().toPoint()));
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
        const ValueSetCell at = cellAt(e->position().toPoint());
        if (!isCellEnabled(at)) return;
        choose(at);
        if (notify) notify(Notify::Enter);
    }

    void keyPressEvent(QKeyEvent* e) override {
        int dr = 0, dc = 0;
        switch (e->key()) {
        case Qt::Key_Up: dr = -1; break;
        case Qt::Key_Down: dr = 1; break;
        case Qt::Key_Left: dc = -1; break;
        case Qt::Key_Right: dc = 1; break;
        default: return QWidget::keyPressEvent(e);  // Enter goes on to the dialog
        }
        if (!contains(selected_)) {
            choose(firstEnabled());
            return;
        }
        // The next enabled cell in that direction; the selection stays at the edge.
        for (ValueSetCell at{selected_.row + dr, selected_.column + dc}; contains(at);
             at.row += dr, at.column += dc) {
            if (isCellEnabled(at)) {
                choose(at);
                return;
            }
        }
    }

    void focusInEvent(QFocusEvent* e) override {
        update();
        QWidget::focusInEvent(e);
    }

    void focusOutEvent(QFocusEvent* e) override {
        update();
        QWidget::focusOutEvent(e);
    }

private:
    struct Cell {
        QString text;
        bool enabled = true;
    };

    bool contains(ValueSetCell at) const {
        return at.row >= 1 && at.row <= rows_ && at.column >= 1 && at.column <= columns_;
    }

    Cell* cell(ValueSetCell at) {
        return contains(at) ? &cells_[static_cast<std::size_t>((at.row - 1) * columns_ + at.column - 1)]
                            : nullptr;
    }

    const Cell* cell(ValueSetCell at) const { return const_cast<ValueSet*>(this)->cell(at); }

    // One-pel lines between the cells and around the grid.
    int columnEdge(int c) const { return c * (width() - 1) / columns_; }
    int rowEdge(int r) const { return r * (height() - 1) / rows_; }

    QRect cellRect(ValueSetCell at) const {
        const int left = columnEdge(at.column - 1) + 1, right = columnEdge(at.column);
        const int top = rowEdge(at.row - 1) + 1, bottom = rowEdge(at.row);
        return QRect(left, top, right - left, bottom - top);
    }

    ValueSetCell cellAt(QPoint p) const {
        for (int r = 1; r <= rows_; ++r) {
            for (int c = 1; c <= columns_; ++c) {
                if (cellRect({r, c}).contains(p)) return {r, c};
            }
        }
        return {};
    }

    ValueSetCell firstEnabled() const {
        for (int c = 1; c <= columns_; ++c) {
            for (int r = 1; r <= rows_; ++r) {
                if (isCellEnabled({r, c})) return {r, c};
            }
        }
        return {};
    }

    // A choice by the user: only enabled cells, notified when it changes.
    void choose(ValueSetCell at) {
        if (!isCellEnabled(at) || at == selected_) return;
        selected_ = at;
        update();
        if (notify) notify(Notify::Selected);
    }

    int rows_ = 1;
    int columns_ = 1;
    std::vector<Cell> cells_;
    ValueSetCell selected_;
};

// Runs `f` on `w` with its signals blocked, so that values set by the code
// send no notification.
template <typename W, typename F>
void quietly(W* w, F&& f) {
    const QSignalBlocker blocker(w);
    std::forward<F>(f)();
}

}  // namespace

QString mnemonicText(const char* text) {
    QString out;
    if (text == nullptr) return out;
    const QString in = QString::fromUtf8(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar ch = in[i];
        if (ch == u'~') {
            if (i + 1 < in.size() && in[i + 1] == u'~') {
                out += u'~';
                ++i;
            } else {
                out += u'&';
            }
        } else if (ch == u'&') {
            out += QStringLiteral("&&");
        } else {
            out += ch;
        }
    }
    return out;
}

QString templateText(const char* de, const char* en, int language) {
    return mnemonicText(language == 1 && en != nullptr ? en : de);
}

void setHelpRequestHandler(std::function<void(int windowId)> handler) { helpHandler() = std::move(handler); }

Dialog::Dialog(const DialogTemplate& templ, QWidget* owner)
    : QDialog(owner, frameFlags(templ.frame)), templ_(templ) {
    // The program ends its message loop itself; no dialog ends it by closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (templ_.frame & SystemModal) setWindowModality(Qt::ApplicationModal);

    const QFontMetrics metrics(font());
    xUnit_ = metrics.averageCharWidth() / 4.0;
    yUnit_ = metrics.height() / 8.0;
    border_ = (templ_.frame & TitleBar) ? 0 : BorderWidth;

    setWindowTitle(utf8(templ_.titleDe));
    const QSize client(qRound(templ_.cx * xUnit_), qRound(templ_.cy * yUnit_));
    setFixedSize(client + QSize(2 * border_, 2 * border_));
    buildControls();

    moveFrameTo(this, qRound(templ_.x * xUnit_), qRound(templ_.y * yUnit_));
}

Dialog::~Dialog() = default;

QRect Dialog::unitRect(int x, int y, int cx, int cy) const {
    // Left and right edge, bottom and top edge each rounded on their own, so
    // controls that meet in dialog units meet in pels.
    const int left = qRound(x * xUnit_), right = qRound((x + cx) * xUnit_);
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

    std::vector<QWidget*> groupBoxes;
    QButtonGroup* radioGroup = nullptr;
    for (const ControlTemplate& c : templ_.controls) {
        const QRect box = unitRect(c.x, c.y, c.cx, c.cy);
        const int id = c.id;
        QWidget* w = nullptr;
        if (c.kind != ControlKind::RadioButton) radioGroup = nullptr;
        switch (c.kind) {
        case ControlKind::StaticLeft:
        case ControlKind::StaticCentre:
        case ControlKind::StaticCentreBoth: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            Qt::Alignment horizontal = Qt::AlignLeft;
            if (c.kind != ControlKind::StaticLeft) horizontal = Qt::AlignHCenter;
            if (c.style & RightAligned) horizontal = Qt::AlignRight;
            label->setAlignment(horizontal |
                                (c.kind == ControlKind::StaticCentreBoth ? Qt::AlignVCenter : Qt::AlignTop));
            w = label;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            button->setDefault((c.style & Default) != 0);
            connect(button, &QPushButton::clicked, this, [this, id] { command(id); });
            w = button;
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(this);
            connect(box, &QCheckBox::clicked, this, [this, id] { control(id, Notify::Clicked); });
            w = box;
            break;
        }
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(this);
            if (radioGroup == nullptr || (c.style & Group)) radioGroup = new QButtonGroup(this);
            radioGroup->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, id] { control(id, Notify::Clicked); });
            w = radio;
            break;
        }
        case ControlKind::SpinButton: {
            auto* spin = new SpinBox(this);
            if (c.style & ReadOnly) spin->lineEdit()->setReadOnly(true);
            if (c.style & RightAligned) spin->setAlignment(Qt::AlignRight);
            connect(spin, &QSpinBox::valueChanged, this, [this, id, spin] {
                if (spin->takeChange()) control(id, Notify::Changed);
            });
            w = spin;
            break;
        }
        case ControlKind::EntryField: {
            auto* entry = new QLineEdit(this);
            entry->setMaxLength(DefaultTextLimit);
            if (c.style & Password) entry->setEchoMode(QLineEdit::Password);
            if (c.style & RightAligned) entry->setAlignment(Qt::AlignRight);
            entry->setText(utf8(c.de));
            connect(entry, &QLineEdit::textChanged, this, [this, id] { control(id, Notify::Changed); });
            w = entry;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new ListBox(this);
            list->onSelected = [this, id] { control(id, Notify::Selected); };
            list->onEnter = [this, id] { control(id, Notify::Enter); };
            w = list;
            break;
        }
        case ControlKind::DropDown: {
            auto* combo = new QComboBox(this);
            combo->setEditable(false);
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, id] { control(id, Notify::Selected); });
            w = combo;
            break;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(this);
            groupBoxes.push_back(group);
            w = group;
            break;
        }
        case ControlKind::ValueSet: {
            auto* set = new ValueSet(this);
            set->notify = [this, id](Notify n) { control(id, n); };
            w = set;
            break;
        }
        }

        QRect place = box;
        if (c.kind == ControlKind::DropDown) {
            // The template gives the open list; the closed box sits at its top.
            auto* combo = static_cast<QComboBox*>(w);
            const int closed = combo->sizeHint().height();
            place.setHeight(closed);
            const int line = std::max(1, QFontMetrics(combo->font()).height());
            combo->setMaxVisibleItems(std::max(1, (box.height() - closed) / line));
        } else if (c.kind == ControlKind::EntryField || c.kind == ControlKind::SpinButton) {
            // A field one character high gets room for its frame, around the same middle.
            const int need = w->sizeHint().height();
            if (place.height() < need) {
                place.moveTop(place.top() - (need - place.height()) / 2);
                place.setHeight(need);
            }
        }
        w->setGeometry(place);
        if (c.style & Disabled) w->setEnabled(false);
        if (c.style & Hidden) w->setHidden(true);
        if ((c.style & NoTabStop) && (w->focusPolicy() & Qt::TabFocus)) w->setFocusPolicy(Qt::ClickFocus);
        items_[id] = w;
        applyTemplateText(c, 0);
    }

    // A static with a mnemonic gives the focus to the next control that takes it.
    for (auto it = templ_.controls.begin(); it != templ_.controls.end(); ++it) {
        if (!isStatic(it->kind) || !(hasMnemonic(it->de) || hasMnemonic(it->en))) continue;
        for (auto next = it + 1; next != templ_.controls.end(); ++next) {
            QWidget* target = items_[next->id];
            if (target->focusPolicy() != Qt::NoFocus) {
                static_cast<QLabel*>(items_[it->id])->setBuddy(target);
                break;
            }
        }
    }

    // Group boxes are frames behind the controls placed inside them.
    for (QWidget* group : groupBoxes) group->lower();
    if (border != nullptr) border->lower();
}

const ControlTemplate* Dialog::controlTemplate(int id) const {
    for (const ControlTemplate& c : templ_.controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

void Dialog::applyTemplateText(const ControlTemplate& c, int language) {
    QWidget* w = item(c.id);
    if (w == nullptr || c.de == nullptr) return;
    const char* raw = language == 1 && c.en != nullptr ? c.en : c.de;
    switch (c.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCentre:
    case ControlKind::StaticCentreBoth: {
        auto* label = static_cast<QLabel*>(w);
        // Without a buddy a label shows "&" as it stands.
        const bool mnemonic = hasMnemonic(c.de) || hasMnemonic(c.en);
        label->setText(mnemonic ? mnemonicText(raw)
                                : utf8(raw).replace(QStringLiteral("~~"), QStringLiteral("~")));
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: static_cast<QAbstractButton*>(w)->setText(mnemonicText(raw)); break;
    case ControlKind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(mnemonicText(raw)); break;
    default: break;  // fields and lists keep what they hold
    }
}

int Dialog::run() {
    dismissing_ = false;
    if (!initialised_) {
        initialised_ = true;
        initDialog();
    }
    if (dismissing_) return result();  // ended while opening: never shown
    return exec();
}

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
    dismissing_ = true;
    QDialog::done(result);
}

QWidget* Dialog::item(int id) const {
    const auto it = items_.find(id);
    return it != items_.end() ? it->second : nullptr;
}

void Dialog::setItemText(int id, const QString& text) {
    QWidget* w = item(id);
    if (w == nullptr) return;
    textSetByCode_.insert(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* entry = qobject_cast<QLineEdit*>(w)) {
        quietly(entry, [&] { entry->setText(text); });
    } else if (auto* spin = dynamic_cast<SpinBox*>(w)) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok) spin->setQuietly([&] { spin->setValue(value); });
    }
}

QString Dialog::itemText(int id) const {
    QWidget* w = item(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    if (auto* entry = qobject_cast<QLineEdit*>(w)) return entry->text();
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return QString::number(spin->value());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (dynamic_cast<ListBox*>(w) != nullptr) return listItemText(id, listSelection(id));
    if (auto* set = dynamic_cast<ValueSet*>(w))
        return set->text(set->selection().row, set->selection().column);
    return {};
}

void Dialog::enableItem(int id, bool enabled) {
    if (QWidget* w = item(id)) w->setEnabled(enabled);
}

bool Dialog::isItemEnabled(int id) const {
    const QWidget* w = item(id);
    return w != nullptr && w->isEnabledTo(this);
}

void Dialog::setChecked(int id, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(item(id));
    if (button == nullptr || !button->isCheckable()) return;
    QButtonGroup* group = button->group();
    if (!checked && group != nullptr && group->exclusive()) {
        // An exclusive group refuses to lose its last checked button.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

bool Dialog::isChecked(int id) const {
    const auto* button = qobject_cast<QAbstractButton*>(item(id));
    return button != nullptr && button->isChecked();
}

void Dialog::setSpinRange(int id, int low, int high) {
    if (auto* spin = dynamic_cast<SpinBox*>(item(id))) spin->setQuietly([&] { spin->setRange(low, high); });
}

void Dialog::setSpinValue(int id, int value) {
    if (auto* spin = dynamic_cast<SpinBox*>(item(id))) spin->setQuietly([&] { spin->setValue(value); });
}

int Dialog::spinValue(int id) const {
    const auto* spin = qobject_cast<QSpinBox*>(item(id));
    return spin != nullptr ? spin->value() : 0;
}

void Dialog::setTextLimit(int id, int characters) {
    if (auto* entry = qobject_cast<QLineEdit*>(item(id)))
        quietly(entry, [&] { entry->setMaxLength(characters); });
}

void Dialog::listClear(int id) {
    QWidget* w = item(id);
    if (auto* list = dynamic_cast<ListBox*>(w)) list->clear();
    if (auto* combo = qobject_cast<QComboBox*>(w)) quietly(combo, [&] { combo->clear(); });
}

void Dialog::listAppend(int id, const QString& line) {
    QWidget* w = item(id);
    if (auto* list = dynamic_cast<ListBox*>(w)) list->append(line);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        quietly(combo, [&] {
            // A combo box selects its first entry by itself; a list keeps
            // no selection until one is made.
            const int selected = combo->currentIndex();
            combo->addItem(line);
            combo->setCurrentIndex(selected);
        });
    }
}

void Dialog::listSetLines(int id, const QStringList& lines, bool keepView) {
    QWidget* w = item(id);
    if (auto* list = dynamic_cast<ListBox*>(w)) {
        list->setLines(lines, keepView);
        return;
    }
    listClear(id);
    for (const QString& line : lines) listAppend(id, line);
}

int Dialog::listCount(int id) const {
    const QWidget* w = item(id);
    if (auto* list = dynamic_cast<const ListBox*>(w)) return list->count();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->count();
    return 0;
}

int Dialog::listSelection(int id) const {
    const QWidget* w = item(id);
    if (auto* list = dynamic_cast<const ListBox*>(w)) return list->selection();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentIndex();
    return -1;
}

void Dialog::listSelect(int id, int index) {
    QWidget* w = item(id);
    if (auto* list = dynamic_cast<ListBox*>(w)) list->select(index);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        quietly(combo, [&] { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); });
    }
}

void Dialog::listSetTopLine(int id, int index) {
    if (auto* list = dynamic_cast<ListBox*>(item(id))) list->scrollToTop(index);
}

void Dialog::listSetDoubleClickEnters(int id, bool enters) {
    if (auto* list = dynamic_cast<ListBox*>(item(id))) list->setDoubleClickEnters(enters);
}

QString Dialog::listItemText(int id, int index) const {
    const QWidget* w = item(id);
    if (auto* list = dynamic_cast<const ListBox*>(w)) return list->line(index);
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return index >= 0 ? combo->itemText(index) : QString();
    return {};
}

void Dialog::valueSetSetSize(int id, int rows, int columns) {
    if (auto* set = dynamic_cast<ValueSet*>(item(id))) set->setSize(rows, columns);
}

void Dialog::valueSetSetText(int id, int row, int column, const QString& text) {
    if (auto* set = dynamic_cast<ValueSet*>(item(id))) set->setText(row, column, text);
}

QString Dialog::valueSetText(int id, int row, int column) const {
    const auto* set = dynamic_cast<const ValueSet*>(item(id));
    return set != nullptr ? set->text(row, column) : QString();
}

void Dialog::valueSetEnableCell(int id, int row, int column, bool enabled) {
    if (auto* set = dynamic_cast<ValueSet*>(item(id))) set->enableCell(row, column, enabled);
}

bool Dialog::valueSetIsCellEnabled(int id, int row, int column) const {
    const auto* set = dynamic_cast<const ValueSet*>(item(id));
    return set != nullptr && set->isCellEnabled({row, column});
}

void Dialog::valueSetSelect(int id, int row, int column) {
    if (auto* set = dynamic_cast<ValueSet*>(item(id))) set->select({row, column});
}

ValueSetCell Dialog::valueSetSelection(int id) const {
    const auto* set = dynamic_cast<const ValueSet*>(item(id));
    return set != nullptr ? set->selection() : ValueSetCell{};
}

void Dialog::relabel(int language) {
    if (templ_.titleDe != nullptr) {
        setWindowTitle(utf8(language == 1 && templ_.titleEn != nullptr ? templ_.titleEn : templ_.titleDe));
    }
    for (const ControlTemplate& c : templ_.controls) {
        // A text the dialog's code has put in (an event's line, a date) stays.
        if (textSetByCode_.count(c.id) != 0) continue;
        applyTemplateText(c, (c.style & NotRelabelled) ? 0 : language);
    }
}

void Dialog::setTitle(const QString& title) { setWindowTitle(title); }

void Dialog::centre() {
    moveFrameTo(this, (ScreenWidth - frameWidth(this)) / 2, (ScreenHeight - frameHeight(this)) / 2);
}

int Dialog::focusedItem() const {
    for (const QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        for (const auto& [id, widget] : items_) {
            if (widget == w) return id;
        }
    }
    return 0;
}

int Dialog::defaultButton() const {
    for (const auto& [id, widget] : items_) {
        const auto* button = qobject_cast<const QPushButton*>(widget);
        if (button != nullptr && button->isDefault()) return id;
    }
    return 0;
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
    e->ignore();
    closeRequest();
}

void Dialog::keyPressEvent(QKeyEvent* e) {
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
        e->accept();
        const int focused = focusedItem();
        const ControlTemplate* c = controlTemplate(focused);
        // A push button with the focus is pressed, as Space presses it.
        if (c != nullptr && c->kind == ControlKind::PushButton) {
            auto* button = static_cast<QPushButton*>(item(focused));
            if (button->isEnabled() && button->isVisible()) button->click();
            return;
        }
        if (c != nullptr && c->kind == ControlKind::ListBox) {
            control(focused, Notify::Enter);
            return;
        }
        if (c != nullptr && c->kind == ControlKind::ValueSet) {
            if (valueSetIsCellEnabled(focused, valueSetSelection(focused).row,
                                      valueSetSelection(focused).column)) {
                control(focused, Notify::Enter);
            }
            return;
        }
        // Elsewhere Enter is the default button's, where the template marks one.
        const int id = defaultButton();
        const QWidget* button = item(id);
        if (button != nullptr && button->isEnabled() && button->isVisible()) command(id);
        return;
    }
    QDialog::keyPressEvent(e);
}

void Dialog::reject() {
    if (rejecting_) return;  // a handler that rejects again does not loop
    rejecting_ = true;
    command(DidCancel);
    rejecting_ = false;
}

void Dialog::accept() {}

void Dialog::makeRoomForTitle(const QString& title) {
    QFont titleFont = font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 110;
    if (width() >= needed) return;
    const double factor = static_cast<double>(needed) / width();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        child->setGeometry(static_cast<int>(g.x() * factor), g.y(), static_cast<int>(g.width() * factor), g.height());
    }
    setFixedWidth(needed);
}

}  // namespace quillo
