// A window built from a DialogTemplate, with the program's way of handling
// it: one handler for commands (push buttons, Enter, Escape), one for control
// notifications, and hooks for opening, activation and the close request.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/dialog_template.h"
#include "platform/value_set.h"

class QTimer;

namespace quillo {

class Control;
class LineList;
class SpinBox;

// Notifications a control sends to Dialog::control.
enum class Notify {
    Clicked,      // check box or radio button changed by the user
    Changed,      // spin button value or entry text changed
    Selected,     // list box, drop-down or value-set selection changed
    Enter,        // Enter or double-click in a list box or value set
};

class Dialog : public QDialog {
public:
    // Builds the window and all its controls from `templ`, owned by `owner`.
    Dialog(const DialogTemplate& templ, QWidget* owner);
    ~Dialog() override;

    const DialogTemplate& dialogTemplate() const { return templ_; }

    // Runs the dialog modally (initDialog first) and gives its result.
    int run();
    // Opens the dialog without a modal loop (initDialog first).
    void open() override;
    // Ends the dialog with `result` (the result of run()).
    void dismiss(int result);

    // Controls by id. Texts are given as Qt shows them: on buttons, check
    // boxes, radio buttons and group boxes "&" marks the mnemonic (see
    // mnemonicText); statics, entry fields and spin buttons take the text as it
    // stands. Setting values from code sends no notification.
    QWidget* item(int id) const;
    void setItemText(int id, const QString& text);
    QString itemText(int id) const;
    void enableItem(int id, bool enabled);
    bool isItemEnabled(int id) const;
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    void setSpinRange(int id, int low, int high);
    void setSpinValue(int id, int value);
    int spinValue(int id) const;
    void setTextLimit(int id, int characters);  // entry fields; 32 until set
    // List boxes and drop-downs.
    void listClear(int id);
    void listAppend(int id, const QString& line);
    // All lines at once; no selection after it, unless `keepView` keeps the
    // selected line number and the scrolled position (list boxes).
    void listSetLines(int id, const QStringList& lines, bool keepView = false);
    int listCount(int id) const;
    int listSelection(int id) const;  // -1 when nothing is selected
    void listSelect(int id, int index);  // and scrolls the line into view
    QString listItemText(int id, int index) const;
    // List boxes only: scrolls so that line `index` is the top line; whether a
    // double-click is Enter (it is until turned off).
    void listSetTopLine(int id, int index);
    void listSetDoubleClickEnters(int id, bool enters);
    // Value sets: a grid of text cells. Every cell starts enabled and empty;
    // only enabled cells can be chosen by the user (click, arrow keys), and
    // Enter or a double-click on the selected cell notifies Enter only when
    // that cell is enabled. The code may select a disabled cell.
    void valueSetSetSize(int id, int rows, int columns);
    void valueSetSetText(int id, int row, int column, const QString& text);
    QString valueSetText(int id, int row, int column) const;
    void valueSetEnableCell(int id, int row, int column, bool enabled);
    bool valueSetIsCellEnabled(int id, int row, int column) const;
    void valueSetSelect(int id, int row, int column);  // row 0: no selection
    ValueSetCell valueSetSelection(int id) const;

    // Title and labels in `language` (0 German, 1 English) from the template;
    // controls marked NotRelabelled keep their German text, and a control
    // whose text the code has set (setItemText) keeps that text.
    void relabel(int language);
    void setTitle(const QString& title);

    // Widens the window, and its controls with it, where the window
    // manager's bold title font needs more room for `title` (plus the title
    // bar's icon and buttons) than the template's width gives.
    void makeRoomForTitle(const QString& title);

    // Centres the window on the screen: (ScreenWidth - width) / 2 and
    // (ScreenHeight - height) / 2, as signed numbers.
    void centre();

protected:
    // Called once before the window is shown.
    virtual void initDialog() {}
    // A push button was pressed, the default button by Enter, or Escape (DidCancel).
    virtual void command(int id) { (void)id; }
    virtual void control(int id, Notify notification) { (void)id, (void)notification; }
    // The window became active or inactive.
    virtual void activated(bool active) { (void)active; }
    // The user asked to close the window (title bar, window menu, Alt+F4).
    // By default this is the cancel command. A close from code
    // (QWidget::close, the application quitting) is not a request: it closes.
    virtual void closeRequest() { command(DidCancel); }

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Neither ends the dialog (only dismiss does): reject() is the cancel
    // command, as Escape gives it; accept() does nothing.
    void reject() override;
    void accept() override;

private:
    void buildControls();
    QRect unitRect(int x, int y, int cx, int cy) const;
    Control* controlOf(int id) const;  // nullptr for an id the template lacks
    LineList* linesOf(int id) const;   // list boxes and drop-downs
    SpinBox* spinOf(int id) const;
    ValueSet* valueSetOf(int id) const;
    Control* focusedControl() const;
    Control* defaultButton() const;

    const DialogTemplate& templ_;
    std::map<int, std::unique_ptr<Control>> controls_;
    std::unordered_map<const QWidget*, Control*> byWidget_;  // for the control with the focus
    std::set<int> textSetByCode_;  // ids whose text relabel leaves alone
    bool initialised_ = false;
    bool dismissing_ = false;
    bool rejecting_ = false;
    double xUnit_ = 1;  // pels per dialog unit
    double yUnit_ = 1;
    int border_ = 0;    // pels of the drawn border of a dialog without title bar
};

// What a frame style asks of the window manager, as Motif hints: a title bar
// and border, moving; a close function and the window menu with the system
// menu; minimising with its button. Never resizing or maximising: the
// templates' windows have a fixed size. `given` is false for a window without
// a frame, whose hints Qt sets.
inline constexpr std::uint32_t MotifFlagFunctions = 1u << 0;
inline constexpr std::uint32_t MotifFlagDecorations = 1u << 1;
inline constexpr std::uint32_t MotifFunctionMove = 1u << 2;
inline constexpr std::uint32_t MotifFunctionMinimize = 1u << 3;
inline constexpr std::uint32_t MotifFunctionClose = 1u << 5;
inline constexpr std::uint32_t MotifDecorBorder = 1u << 1;
inline constexpr std::uint32_t MotifDecorTitle = 1u << 3;
inline constexpr std::uint32_t MotifDecorMenu = 1u << 4;
inline constexpr std::uint32_t MotifDecorMinimize = 1u << 5;
struct MotifHints {
    bool given = false;
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
};
MotifHints motifHintsFor(std::uint32_t frame);

// Turns a "~" mnemonic into Qt's "&" (and a literal "&" into "&&").
QString mnemonicText(const char* text);

// The text of a template entry in `language` (nullptr English: the German
// text), with the mnemonic in Qt's form.
QString templateText(const char* de, const char* en, int language);

// Called with the template id when F1 is pressed in a dialog.
void setHelpRequestHandler(std::function<void(int windowId)> handler);

}  // namespace quillo
