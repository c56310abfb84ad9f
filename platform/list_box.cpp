#include "platform/list_box.h"

#include <QAbstractListModel>
#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>
#include <utility>

#include "core/codepage.h"

namespace quillo {

// The lines, and which of them has the most characters.
class ListLines final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= lines_.size()) return {};
        return lines_[index.row()];
    }

    const QString& line(int row) const { return lines_[row]; }
    int widest() const { return widest_; }

    void clear() { setLines({}); }

    void append(const QString& line) {
        const int row = static_cast<int>(lines_.size());
        beginInsertRows({}, row, row);
        lines_.append(line);
        // A tie keeps the earlier row: lengths 5, 8, 8 leave `widest_` at 1, so the measured size
        // stays good.
        if (widest_ < 0 || line.size() > lines_[widest_].size()) widest_ = row;
        endInsertRows();
    }

    void setLines(QStringList lines) {
        beginResetModel();
        lines_ = std::move(lines);
        widest_ = lines_.isEmpty() ? -1 : 0;
        for (int row = 1; row < lines_.size(); ++row)
            if (lines_[row].size() > lines_[widest_].size()) widest_ = row;
        endResetModel();
    }

private:
    QStringList lines_;
    // -1 exactly while there are no lines; otherwise a valid row.
    int widest_ = -1;
};

// The letters a line can hold: those of code page 850, the event texts'
// characters, capitals with accents and rings among them.
const QString& lineLetters() {
    static const QString letters = [] {
        std::string all;
        for (int byte = 0x20; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
        QString found;
        for (const QChar ch : QString::fromStdString(cp850ToUtf8(all)))
            if (ch.isLetter()) found += ch;
        return found;
    }();
    return letters;
}

// Pels by which the font's letters reach beyond its ascent or its descent.
// The line's text is centred in its row, so the row needs them on both sides.
// Measured once per font: every fill of a list asks again.
int overshoot(const QFont& font) {
    static QString measuredFor;
    static int pels = 0;
    if (font.key() != measuredFor) {
        const QFontMetrics metrics(font);
        const QRect ink = metrics.tightBoundingRect(lineLetters());
        pels = std::max({0, -ink.top() - metrics.ascent(), ink.bottom() + 1 - metrics.descent()});
        measuredFor = font.key();
    }
    return pels;
}

// Every line gets the size the widest line needs. In the fixed-pitch font the
// line with the most characters is the widest, so one text layout per fill
// sizes them all. The height holds the font's tallest letters whole: the
// dots of a capital umlaut reach above the ascent the font reports.
class LineDelegate final : public QStyledItemDelegate {
public:
    LineDelegate(const ListLines* lines, QObject* parent) : QStyledItemDelegate(parent), lines_(lines) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!size_.isValid()) {
            const int widest = lines_->widest();
            size_ = QStyledItemDelegate::sizeHint(option, widest >= 0 ? lines_->index(widest) : index);
            size_.rheight() += 2 * overshoot(option.font);
        }
        return size_;
    }

    void forget() { size_ = QSize(); }

private:
    const ListLines* lines_;
    mutable QSize size_;
};

// `lines_` is declared before `delegate_` in the class, so it exists when the delegate takes it.
ListBox::ListBox(QWidget* parent)
    : QListView(parent), lines_(new ListLines(this)), delegate_(new LineDelegate(lines_, this)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setModel(lines_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection model comes from `setModel`, so this has to follow it; another `setModel`
    // would leave the connection on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (quiet_ == 0 && onSelected) onSelected();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (doubleClickEnters_ && onEnter) onEnter();
    });
}

ListBox::~ListBox() = default;

void ListBox::linesChanged() {
    // Forget first: the layout asks for the size again and would otherwise get the old one.
    delegate_->forget();
    // The scroll ranges follow the new lines now, not at the next paint.
    doItemsLayout();
}

void ListBox::clear() {
    ++quiet_;
    lines_->clear();
    linesChanged();
    --quiet_;
}

void ListBox::append(const QString& line) {
    ++quiet_;
    // With a longest line of 12 characters, adding one of 11 keeps the size, while 13 moves the
    // widest row and has it measured anew.
    const int widest = lines_->widest();
    lines_->append(line);
    if (lines_->widest() != widest) delegate_->forget();
    --quiet_;
}

void ListBox::setLines(QStringList lines, bool keepView) {
    ++quiet_;
    // Selection and scroll positions are read before the model reset loses them.
    const int selected = selection();
    const int across = horizontalScrollBar()->value(), down = verticalScrollBar()->value();
    lines_->setLines(std::move(lines));
    linesChanged();
    if (keepView) {
        if (selected >= 0 && selected < count())
            selectionModel()->setCurrentIndex(lines_->index(selected), QItemSelectionModel::ClearAndSelect);
        // Scrolled last, since making a line current can itself scroll. A position beyond the new
        // range stops at its end.
        horizontalScrollBar()->setValue(across);
        verticalScrollBar()->setValue(down);
    }
    --quiet_;
}

int ListBox::count() const { return lines_->rowCount(); }

QString ListBox::line(int index) const {
    return index >= 0 && index < count() ? lines_->line(index) : QString();
}

int ListBox::selection() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void ListBox::select(int index) {
    ++quiet_;
    if (index < 0 || index >= count()) {
        // This drops the selection but not the current index.
        clearSelection();
    } else {
        const QModelIndex at = lines_->index(index);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
    --quiet_;
}

void ListBox::scrollToTop(int index) {
    // Near the end of the list the line may stay lower, as scrolling stops at the last line.
    if (index >= 0 && index < count()) scrollTo(lines_->index(index), QAbstractItemView::PositionAtTop);
}

}  // namespace quillo
