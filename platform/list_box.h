// The list box of the dialog templates: a column of text lines, one
// selectable at a time, that scrolls both ways. Lists hold up to 32767 lines
// (the event list holds one per record), so the lines live in a plain model
// and every line has the height and width of the widest one, measured once
// per fill: a view never lays out each line's text. Lines are built by
// character positions (dates and times in columns), so the list shows them
// in the desktop's fixed-pitch font.
#pragma once

#include <QListView>
#include <QString>
#include <QStringList>
#include <functional>

namespace quillo {

class ListLines;
class LineDelegate;

class ListBox final : public QListView {
public:
    explicit ListBox(QWidget* parent);
    ~ListBox() override;

    // Told only of what the user does; changes from code stay quiet.
    std::function<void()> onSelected;  // the selection changed
    std::function<void()> onEnter;     // a double-click on a line (Enter goes to the dialog)

    // A double-click is Enter unless turned off.
    void setDoubleClickEnters(bool enters) { doubleClickEnters_ = enters; }

    void clear();
    void append(const QString& line);
    // Replaces every line at once. The selection goes, and the list shows
    // its top; with `keepView` the selected line number (if the list still
    // has it) and the scrolled position stay.
    void setLines(QStringList lines, bool keepView = false);
    int count() const;
    QString line(int index) const;  // empty outside the list

    int selection() const;  // -1 when nothing is selected
    // Selects line `index` and scrolls it into view; outside the list: no selection.
    void select(int index);
    // Scrolls so that line `index` is the top line.
    void scrollToTop(int index);

private:
    void linesChanged();

    ListLines* lines_;
    LineDelegate* delegate_;
    bool doubleClickEnters_ = true;
    int quiet_ = 0;
};

}  // namespace quillo
