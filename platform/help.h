// The online help: the help file "Quillo!.hlp", its numbered pages, and the
// one viewer window that shows them.
//
// File format (UTF-8 plain text, read line by line):
//   # comment                 a line that starts with "#" is ignored
//   .page <number> <title>    starts a page; number 1..2147483647, title to
//                             the end of the line
//   .head <text>              a heading inside the page
//   .sub <text>               a smaller heading
//   - <text>                  a list item; following lines indented by a
//                             blank continue the item
//   <text>                    prose; consecutive lines form one paragraph
//   (blank line)              ends a paragraph or list item
// Any other line that starts with "." is ignored, and so is everything before
// the first page. A page whose number was seen before is skipped whole (the
// first one stands), and so is a ".page" line without a valid number.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <vector>

class QListWidget;
class QTextBrowser;
class QByteArray;

namespace quillo {

// The help file next to the executable, and the message shown when it cannot
// be opened at start (both languages in one text, whatever the language).
inline constexpr char HelpFileName[] = "Quillo!.hlp";
inline constexpr char NoHelpFileText[] = "HLP-File nicht vorhanden! / No HLP-File found!";
inline constexpr char NoHelpFileTitle[] = "FEHLER / ERROR";
inline constexpr char HelpWindowTitle[] = "Quillo! - HELP";

// QCoreApplication::applicationDirPath() + "/Quillo!.hlp".
QString helpFilePathNextToProgram();
// The help file of this program: next to it (the build tree), or where an
// install puts it, share/quillo beside the program's bin folder.
QString helpFilePathOfProgram();

struct HelpBlock {
    enum Kind { Heading, Subheading, Paragraph, Item };
    Kind kind;
    QString text;  // one line, words separated by single blanks
};

struct HelpPage {
    int number = 0;
    QString title;
    std::vector<HelpBlock> blocks;

    // Every block's text, blocks separated by a blank line.
    QString plainText() const;
};

enum class HelpLoadResult {
    Loaded,
    Missing,     // no such file
    Unreadable,  // not a readable file, or too large for a help file
    NoPages,     // read, but holds no page
};

class HelpFile {
public:
    // Replaces the pages by those of the file at `path`.
    HelpLoadResult load(const QString& path);
    // Replaces the pages by those of `content` (UTF-8).
    void parse(const QByteArray& content);

    // The page with `number`, or nullptr.
    const HelpPage* page(int number) const;
    // All pages, ascending by number.
    const std::map<int, HelpPage>& pages() const { return pages_; }

private:
    std::map<int, HelpPage> pages_;
};

// A page as simple HTML: the title as heading, then its blocks, all text
// escaped.
QString helpPageHtml(const HelpPage& page);

// The window "Quillo! - HELP": the contents (every page by title) beside the
// text of the page on display. Escape closes it.
class HelpViewer : public QWidget {
public:
    explicit HelpViewer(const HelpFile& file);

    // Shows page `number` (a note when the file has no such page) and brings
    // the window up.
    void showPage(int number);
    // Brings the window up with the keyboard in the contents.
    void showContents();
    // The page on display, 0 for none.
    int currentPage() const { return current_; }

    QListWidget* contentsList() const { return contents_; }
    QTextBrowser* pageView() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void display(int number);
    void present();
    void attachTo(QWidget* host);

    const HelpFile& file_;
    QListWidget* contents_;
    QTextBrowser* view_;
    int current_ = 0;
    QPointer<QWidget> host_;  // the modal dialog the window is attached to
};

// The open help: its file and, once shown, its viewer.
struct HelpSession {
    HelpFile file;
    QPointer<HelpViewer> viewer;
};

// The help of the running program; nullptr when no help is open.
extern HelpSession* HelpInstance;

// Opens the help file at `path` as HelpInstance (closing any open help
// first). False when it cannot be read or holds no page; there is no help
// then.
bool openHelp(const QString& path);
// Shows one page / the contents; nothing without an open help.
void showHelpPage(int page);
void showHelpContents();
// Closes the viewer and the help; nothing without an open help.
void closeHelp();
// The viewer of the open help, made on first use; nullptr without help.
HelpViewer* helpViewer();

}  // namespace quillo
