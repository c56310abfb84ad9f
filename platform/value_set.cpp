/*
 * Draws a grid of text cells with at most one selected, and lets the left button and the arrow
 * keys move that selection. Rows and columns count from 1, and an empty ValueSetCell is returned
 * where no cell is found. User input goes through choose(), which refuses disabled cells and
 * notifies; code uses select(), which does neither. Painting and hit testing both take their
 * geometry from cellRect(), so a click lands on the cell drawn there.
 */
#include "platform/value_set.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace quillo {

ValueSet::ValueSet(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    cells_.resize(1);
}

// Resets every cell, even when the size stays the same, so texts and enabled states must be set
// again afterwards. The selection survives if its position still lies in the new grid.
void ValueSet::setSize(int rows, int columns) {
    rows_ = std::max(rows, 1);
    columns_ = std::max(columns, 1);
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), Cell{});
    if (!contains(selected_)) selected_ = {};
    update();
}

void ValueSet::setText(int row, int column, const QString& text) {
    if (Cell* c = cell({row, column})) c->text = text;
    update();
}

QString ValueSet::text(int row, int column) const {
    const Cell* c = cell({row, column});
    return c != nullptr ? c->text : QString();
}

void ValueSet::enableCell(int row, int column, bool enabled) {
    if (Cell* c = cell({row, column})) c->enabled = enabled;
    update();
}

bool ValueSet::isCellEnabled(ValueSetCell at) const {
    const Cell* c = cell(at);
    return c != nullptr && c->enabled;
}

// Accepts a disabled cell too and doesn't call onSelected; a position outside the grid clears the
// selection.
void ValueSet::select(ValueSetCell at) {
    selected_ = contains(at) ? at : ValueSetCell{};
    update();
}

// Enabled cells are drawn on the base colour in bold, the way a field that
// takes input looks; disabled cells lie flat on the window colour with
// greyed text.
void ValueSet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool active = isEnabled();
    // This fill stays visible as the grid lines, because the cell boxes painted over it leave the
    // edges out.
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
                // One less each way, since a one-pixel pen draws the right and bottom sides just
                // outside the given size.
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

void ValueSet::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    choose(cellAt(e->position().toPoint()));
}

void ValueSet::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    const ValueSetCell at = cellAt(e->position().toPoint());
    if (!isCellEnabled(at)) return;
    // Selected first, so that onEnter finds the new cell; if it was selected already, choose()
    // does nothing and onEnter still runs.
    choose(at);
    if (onEnter) onEnter();
}

void ValueSet::keyPressEvent(QKeyEvent* e) {
    int dr = 0, dc = 0;
    switch (e->key()) {
    case Qt::Key_Up: dr = -1; break;
    case Qt::Key_Down: dr = 1; break;
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    default: return QWidget::keyPressEvent(e);  // Enter goes on to the dialog
    }
    // With nothing selected, whichever arrow is pressed starts at the first enabled cell.
    if (!contains(selected_)) {
        choose(firstEnabled());
        return;
    }
    // The next enabled cell in that direction; the selection stays at the edge.
    for (ValueSetCell at{selected_.row + dr, selected_.column + dc}; contains(at);
         at.row += dr, at.column += dc) {
        // Disabled cells are stepped over: from (1,1) with (1,2) disabled, Right reaches (1,3).
        if (isCellEnabled(at)) {
            choose(at);
            return;
        }
    }
}

void ValueSet::focusInEvent(QFocusEvent* e) {
    update();
    QWidget::focusInEvent(e);
}

void ValueSet::focusOutEvent(QFocusEvent* e) {
    update();
    QWidget::focusOutEvent(e);
}

bool ValueSet::contains(ValueSetCell at) const {
    return at.row >= 1 && at.row <= rows_ && at.column >= 1 && at.column <= columns_;
}

ValueSet::Cell* ValueSet::cell(ValueSetCell at) {
    // Stored row by row: with 3 columns, (2,1) is index 3.
    return contains(at) ? &cells_[static_cast<std::size_t>((at.row - 1) * columns_ + at.column - 1)] : nullptr;
}

const ValueSet::Cell* ValueSet::cell(ValueSetCell at) const { return const_cast<ValueSet*>(this)->cell(at); }

// One-pel lines between the cells and around the grid.
int ValueSet::columnEdge(int c) const { return c * (width() - 1) / columns_; }
// Multiplying before dividing spreads the remainder over the cells: 3 columns in a width of 101
// have edges at 0, 33, 66 and 100.
int ValueSet::rowEdge(int r) const { return r * (height() - 1) / rows_; }

QRect ValueSet::cellRect(ValueSetCell at) const {
    // With those edges, column 1 starts at 1 and is 32 wide, leaving pixel 33 to the line.
    const int left = columnEdge(at.column - 1) + 1, right = columnEdge(at.column);
    const int top = rowEdge(at.row - 1) + 1, bottom = rowEdge(at.row);
    return QRect(left, top, right - left, bottom - top);
}

ValueSetCell ValueSet::cellAt(QPoint p) const {
    for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c) {
            if (cellRect({r, c}).contains(p)) return {r, c};
        }
    }
    // A point on a grid line belongs to no cell.
    return {};
}

ValueSetCell ValueSet::firstEnabled() const {
    // Goes down each column before the next, so (2,1) comes before (1,2).
    for (int c = 1; c <= columns_; ++c) {
        for (int r = 1; r <= rows_; ++r) {
            if (isCellEnabled({r, c})) return {r, c};
        }
    }
    return {};
}

// A choice by the user: only enabled cells, notified when it changes.
void ValueSet::choose(ValueSetCell at) {
    if (!isCellEnabled(at) || at == selected_) return;
    // Stored before the callback, which can then read the new selection.
    selected_ = at;
    update();
    if (onSelected) onSelected();
}

}  // namespace quillo
