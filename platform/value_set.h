// The value set of the dialog templates: a grid of text cells, rows and
// columns counted from 1. Every cell starts enabled and empty; the user can
// choose only enabled cells (click, arrow keys), the code any cell.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace quillo {

// A cell of a value set; rows and columns count from 1, row 0 means none.
struct ValueSetCell {
    int row = 0;
    int column = 0;

    bool operator==(const ValueSetCell&) const = default;
};

class ValueSet final : public QWidget {
public:
    explicit ValueSet(QWidget* parent);

    // Told only of what the user does; changes from code stay quiet.
    std::function<void()> onSelected;  // the user chose another cell
    std::function<void()> onEnter;     // a double-click on an enabled cell (Enter goes to the dialog)

    // A new grid of enabled, empty cells; the selection stays if the grid still has it.
    void setSize(int rows, int columns);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;  // empty outside the grid
    void enableCell(int row, int column, bool enabled);
    bool isCellEnabled(ValueSetCell at) const;  // false outside the grid
    void select(ValueSetCell at);  // outside the grid (row 0): no selection
    ValueSetCell selection() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Cell {
        QString text;
        bool enabled = true;
    };

    bool contains(ValueSetCell at) const;
    Cell* cell(ValueSetCell at);
    const Cell* cell(ValueSetCell at) const;
    int columnEdge(int c) const;
    int rowEdge(int r) const;
    QRect cellRect(ValueSetCell at) const;
    ValueSetCell cellAt(QPoint p) const;
    ValueSetCell firstEnabled() const;
    void choose(ValueSetCell at);

    int rows_ = 1;
    int columns_ = 1;
    std::vector<Cell> cells_;
    ValueSetCell selected_;
};

}  // namespace quillo
