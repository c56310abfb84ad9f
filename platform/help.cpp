/*
 * Reads a plain-text help file into numbered pages and shows them in a window with a contents list
 * beside the text. openHelp parses the file into a HelpSession and publishes it as HelpInstance;
 * showHelpPage and showHelpContents then go through helpViewer, which builds the window on first
 * use. A page is stored as a list of blocks and becomes HTML at the moment it is displayed. The
 * window changes its parent as modal dialogs come and go, so that it stays usable beside them.
 */
#include "platform/help.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QList>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace quillo {

// openHelp sets this once a file has loaded with at least one page; closeHelp deletes the session
// and sets it back to null.
HelpSession* HelpInstance = nullptr;

namespace {

// Far more than any help file needs; a larger file is not a help file.
constexpr qint64 MaxHelpFileSize = 4 * 1024 * 1024;

// List items carry their page number under this role, so finding a page does not depend on titles,
// which may be empty or repeated.
constexpr int PageRole = Qt::UserRole;

const char* const NoPageChosenHtml =
    "<p>Bitte eine Seite aus dem Inhalt wählen.</p>"
    "<p>Please choose a page from the contents.</p>";

bool startsWithBlank(const QString& line) {
    return !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t');
}

// The page number of a ".page" line's first argument, 0 when it is none.
int pageNumber(const QString& word) {
    if (word.isEmpty()) return 0;
    // Digits only, because toInt would also take a sign: "+5" gives 0 here. 2147483648 passes this
    // loop but overflows in toInt, so it gives 0 as well.
    for (QChar c : word)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const int n = word.toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

QString helpFilePathNextToProgram() {
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromUtf8(HelpFileName);
}

QString helpFilePathOfProgram() {
    const QString next = helpFilePathNextToProgram();
    if (QFileInfo::exists(next)) return next;
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillo/") + QString::fromUtf8(HelpFileName);
    // With neither file there, the path next to the program is returned, and loading it reports
    // Missing.
    return QFileInfo::exists(installed) ? QFileInfo(installed).absoluteFilePath() : next;
}

QString HelpPage::plainText() const {
    QStringList parts;
    for (const HelpBlock& b : blocks) parts << b.text;
    return parts.join(QStringLiteral("\n\n"));
}

HelpLoadResult HelpFile::load(const QString& path) {
    // Cleared before the first check, so a load that fails leaves no pages of an earlier file
    // behind.
    pages_.clear();
    const QFileInfo info(path);
    if (!info.exists()) return HelpLoadResult::Missing;
    if (!info.isFile() || info.size() > MaxHelpFileSize) return HelpLoadResult::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return HelpLoadResult::Unreadable;
    // One byte more than the limit is asked for, so a file that grew after the size check is
    // refused rather than silently cut off.
    const QByteArray content = file.read(MaxHelpFileSize + 1);
    if (file.error() != QFileDevice::NoError || content.size() > MaxHelpFileSize)
        return HelpLoadResult::Unreadable;
    parse(content);
    return pages_.empty() ? HelpLoadResult::NoPages : HelpLoadResult::Loaded;
}

void HelpFile::parse(const QByteArray& content) {
    pages_.clear();
    QString text = QString::fromUtf8(content);
    // A byte order mark left in place would hide a directive on the first line, since that line
    // would no longer start with ".".
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    HelpPage* page = nullptr;  // the page the lines go to; nullptr: nowhere
    HelpBlock pending{HelpBlock::Paragraph, {}};
    // Stores the open block and resets to an empty paragraph. Empty blocks are dropped, and so is
    // text collected while no page is open.
    auto flush = [&] {
        if (page && !pending.text.isEmpty()) page->blocks.push_back(pending);
        pending = {HelpBlock::Paragraph, {}};
    };
    auto start = [&](HelpBlock::Kind kind, const QString& words) {
        flush();
        pending = {kind, words};
    };
    auto append = [&](const QString& words) {
        if (words.isEmpty()) return;
        if (!pending.text.isEmpty()) pending.text += u' ';
        pending.text += words;
    };

    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        // Also removes the carriage return of CRLF files and turns a line of blanks into an empty
        // one, which ends the block.
        QString line = raw;
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);

        if (line.isEmpty()) {
            flush();
        } else if (line.startsWith(u'#')) {
            // comment
        } else if (line.startsWith(u'.')) {
            flush();
            // Runs of blanks shrink to one, so section() counts words correctly: ".page  12   Two
            // words" gives number 12 and title "Two words".
            const QString words = line.simplified();
            const QString directive = words.section(u' ', 0, 0);
            const QString rest = words.section(u' ', 1);
            if (directive == u".page") {
                const int number = pageNumber(rest.section(u' ', 0, 0));
                if (number > 0 && pages_.find(number) == pages_.end()) {
                    // The pointer stays valid while later pages are added, because inserting into
                    // a std::map does not move its elements.
                    page = &pages_[number];
                    page->number = number;
                    page->title = rest.section(u' ', 1);
                } else {
                    page = nullptr;  // damaged or repeated: its lines go nowhere
                }
            } else if (directive == u".head" || directive == u".sub") {
                if (!rest.isEmpty())
                    start(directive == u".head" ? HelpBlock::Heading : HelpBlock::Subheading, rest);
                // Closes the heading at once, so text on the next line starts a paragraph instead
                // of joining it.
                flush();
            }
            // other directives: ignored
        } else if (line == u"-" || line.startsWith(u"- ")) {
            // A lone "-" opens an item without text; an indented line after it can still fill it,
            // otherwise flush drops it.
            start(HelpBlock::Item, line.mid(1).simplified());
        } else if (startsWithBlank(line) && pending.kind == HelpBlock::Item) {
            append(line.simplified());
        } else {
            // Unindented text ends an item but extends a paragraph: "- a", "  b", "c", "d" become
            // the item "a b" and the paragraph "c d".
            if (pending.kind != HelpBlock::Paragraph) flush();
            append(line.simplified());
        }
    }
    // The last block may have no blank line after it to store it.
    flush();
}

const HelpPage* HelpFile::page(int number) const {
    const auto it = pages_.find(number);
    return it == pages_.end() ? nullptr : &it->second;
}

QString helpPageHtml(const HelpPage& page) {
    QString html = QStringLiteral("<h1>") + page.title.toHtmlEscaped() + QStringLiteral("</h1>");
    bool inList = false;
    for (const HelpBlock& b : page.blocks) {
        // Neighbouring items share one list, closed by the first block of another kind: two items
        // and a paragraph give one ul holding two li, then a p.
        if (b.kind != HelpBlock::Item && inList) {
            html += QStringLiteral("</ul>");
            inList = false;
        }
        const QString t = b.text.toHtmlEscaped();
        switch (b.kind) {
        case HelpBlock::Heading: html += QStringLiteral("<h2>") + t + QStringLiteral("</h2>"); break;
        case HelpBlock::Subheading: html += QStringLiteral("<h3>") + t + QStringLiteral("</h3>"); break;
        case HelpBlock::Paragraph: html += QStringLiteral("<p>") + t + QStringLiteral("</p>"); break;
        case HelpBlock::Item:
            if (!inList) html += QStringLiteral("<ul>");
            inList = true;
            html += QStringLiteral("<li>") + t + QStringLiteral("</li>");
            break;
        }
    }
    if (inList) html += QStringLiteral("</ul>");
    return html;
}

// Keeps a reference to `file`, which must outlive the window. The contents are filled once here,
// so pages loaded later into the same HelpFile would not appear in the list.
HelpViewer::HelpViewer(const HelpFile& file)
    : QWidget(nullptr, Qt::Window), file_(file), contents_(new QListWidget), view_(new QTextBrowser) {
    setWindowTitle(QString::fromUtf8(HelpWindowTitle));
    setObjectName(QStringLiteral("helpViewer"));
    contents_->setObjectName(QStringLiteral("helpContents"));
    view_->setObjectName(QStringLiteral("helpPage"));
    // Keeps the browser from loading a link's target itself and replacing the page set here.
    view_->setOpenLinks(false);
    view_->setHtml(QString::fromUtf8(NoPageChosenHtml));

    for (const auto& [number, page] : file_.pages()) {
        auto* item = new QListWidgetItem(page.title.isEmpty() ? QString::number(number) : page.title);
        item->setData(PageRole, number);
        contents_->addItem(item);
    }

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(contents_);
    splitter->addWidget(view_);
    splitter->setStretchFactor(1, 1);  // the text takes what the window gains
    splitter->setSizes({270, 610});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(880, 560);

    // Moving through the contents shows each page; Enter or a double-click
    // also takes the keyboard to the text.
    connect(contents_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list loses its current entry; the text then stays as it is.
        if (item) display(item->data(PageRole).toInt());
    });
    connect(contents_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        display(item->data(PageRole).toInt());
        view_->setFocus();
    });
}

void HelpViewer::showPage(int number) {
    display(number);
    present();
    view_->setFocus();
}

void HelpViewer::showContents() {
    present();
    contents_->setFocus();
}

void HelpViewer::display(int number) {
    const HelpPage* page = file_.page(number);
    if (page) {
        view_->setHtml(helpPageHtml(*page));
    } else {
        view_->setHtml(QStringLiteral("<p>Hilfeseite %1 nicht vorhanden.</p><p>Help page %1 not found.</p>")
                           .arg(number));
    }
    // A missing page counts as none on display, even though its note is shown.
    current_ = page ? number : 0;
    // Selecting the row below would otherwise emit currentItemChanged and call display again from
    // within itself.
    const QSignalBlocker block(contents_);
    // Cleared before the search, so a number without a page leaves no entry marked.
    contents_->clearSelection();
    contents_->setCurrentItem(nullptr);
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(PageRole).toInt() == number) {
            contents_->setCurrentRow(row);
            break;
        }
    }
}

// A modal dialog blocks input to every window but its own children, so while
// one is open the viewer lives as a child window of it (and keeps itself
// above it); when that dialog goes away the viewer becomes a top-level window
// again, before the dialog can take it along.
void HelpViewer::present() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) modal = nullptr;
    // Also covers a host that is no longer modal: with no modal dialog left, the viewer is
    // detached from it.
    if (modal != host_.data()) attachTo(modal);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void HelpViewer::attachTo(QWidget* host) {
    if (host_) host_->removeEventFilter(this);
    const bool visible = isVisible();
    // A window that was never shown has a size but no chosen position. Restoring its geometry
    // would pin it there, so its placement is left to the system.
    const bool placed = visible || testAttribute(Qt::WA_WState_ExplicitShowHide);
    const QRect frame = geometry();
    // setParent hides the widget, which is why visibility and geometry are read before it and
    // restored after. Without Qt::Window the viewer would be embedded inside the dialog instead of
    // being a window of its own.
    setParent(host, windowFlags() | Qt::Window);
    host_ = host;
    if (host) host->installEventFilter(this);
    if (placed) setGeometry(frame);
    if (visible) show();
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == host_.data() && e->type() == QEvent::Hide) {
        attachTo(nullptr);
        // A dialog below the one that closed may still be modal.
        QTimer::singleShot(0, this, [this] {
            // By the time this runs the viewer may have been closed, or attached again by
            // present(); both cases are left alone.
            if (isVisible() && !host_) {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != this) attachTo(modal);
            }
        });
    }
    return QWidget::eventFilter(watched, e);
}

void HelpViewer::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Closing only hides the window, as it is not set to delete itself, so the next request
        // finds it with its page and size kept.
        close();
    } else if (e->key() == Qt::Key_F1) {
        contents_->setFocus();
    } else {
        QWidget::keyPressEvent(e);
    }
}

bool openHelp(const QString& path) {
    // Done before loading, so a failed openHelp leaves no help open, not the previous one.
    closeHelp();
    auto* session = new HelpSession;
    if (session->file.load(path) != HelpLoadResult::Loaded) {
        delete session;
        return false;
    }
    HelpInstance = session;
    return true;
}

HelpViewer* helpViewer() {
    if (!HelpInstance) return nullptr;
    // The QPointer turns null if the window was destroyed elsewhere, for instance along with a
    // parent; a new one is then built.
    if (!HelpInstance->viewer) HelpInstance->viewer = new HelpViewer(HelpInstance->file);
    return HelpInstance->viewer.data();
}

void showHelpPage(int page) {
    if (HelpViewer* viewer = helpViewer()) viewer->showPage(page);
}

void showHelpContents() {
    if (HelpViewer* viewer = helpViewer()) viewer->showContents();
}

void closeHelp() {
    if (!HelpInstance) return;
    // The viewer goes first because it refers to the session's file. Deleting null is harmless
    // when no window was ever made.
    delete HelpInstance->viewer.data();
    delete HelpInstance;
    HelpInstance = nullptr;
}

}  // namespace quillo
