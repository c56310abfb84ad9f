// The help: the real help file against the help table, the parser on damaged
// files, and the viewer window with its contents.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <set>

#include "platform/help.h"
#include "resources/help_table.h"

using namespace quillo;

namespace {

// The source tree is named by the environment, so the tests read the real file whatever the
// working directory is. Without the variable the path starts at "/resources".
QString realHelpFile() {
    return qEnvironmentVariable("QUILLO_SOURCE_DIR") + QStringLiteral("/resources/Quillo!.hlp");
}

// The pages of a file, one line each: "number title: H(..) S(..) P(..) I(..)".
QString describe(const HelpFile& file) {
    // The parser tests compare whole files as one text, so an extra block, a lost page or a wrong
    // order shows in the failure message.
    QStringList lines;
    for (const auto& [number, page] : file.pages()) {
        // The colon belongs to the page's start, not to its blocks: page 3 with no title and no
        // text gives "3 :".
        QString line = QString::number(number) + u' ' + page.title + u':';
        for (const HelpBlock& b : page.blocks) {
            // A block that is none of the three named kinds counts as running text. Each mark
            // brings its own leading blank, so a line has none at its end.
            const char* kind = b.kind == HelpBlock::Heading      ? " H("
                               : b.kind == HelpBlock::Subheading ? " S("
                               : b.kind == HelpBlock::Item       ? " I("
                                                                 : " P(";
            line += QLatin1String(kind) + b.text + u')';
        }
        lines << line;
    }
    return lines.join(u'\n');
}

// The text of the blocks after the heading `from` up to the next heading
// (all of the page when `from` is empty).
QString section(const HelpPage& page, const QString& from) {
    QStringList parts;
    // With an empty `from` collecting is on from the start and no heading can turn it off; the
    // headings' own text is then part of the result too.
    bool inside = from.isEmpty();
    for (const HelpBlock& b : page.blocks) {
        if (b.kind == HelpBlock::Heading && !from.isEmpty()) {
            // Each heading switches collecting on or off and is itself left out. A subheading does
            // not end the section, and its text is included.
            inside = b.text == from;
            continue;
        }
        if (inside) parts << b.text;
    }
    // Blocks are parted by line breaks, so a phrase looked for in the result must lie within one
    // block. A heading the page lacks gives an empty text.
    return parts.join(u'\n');
}

// The word boundaries keep "is" from counting inside "this". The words go into the pattern as they
// are, so they must hold no characters special to regular expressions; case matters.
int countWords(const QString& text, const QStringList& words) {
    int n = 0;
    for (const QString& w : words)
        n += int(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w))));
    return n;
}

// Rough language test: which of the two languages' small words dominate.
bool readsGerman(const QString& text) {
    // The factor leaves room for a few words of the other language: 10 German against 3 English
    // words pass (10 > 9), 9 against 3 do not. A text with none of the words fails, as 0 > 0 is
    // false.
    const QStringList de{"und", "der", "die", "das", "Sie", "nicht", "mit", "ist"};
    const QStringList en{"and", "the", "you", "not", "with", "is", "of", "to"};
    return countWords(text, de) > 3 * countWords(text, en);
}
bool readsEnglish(const QString& text) {
    // The same lists as in readsGerman, compared the other way round, so a change to one belongs
    // in both. A mixed text can fail both tests, but no text passes both.
    const QStringList de{"und", "der", "die", "das", "Sie", "nicht", "mit", "ist"};
    const QStringList en{"and", "the", "you", "not", "with", "is", "of", "to"};
    return countWords(text, en) > 3 * countWords(text, de);
}

QWidget* visibleHelpWindow() {
    // The window is looked up by its title among the visible ones rather than taken from
    // helpViewer(), so the tests judge what is on the screen. Null stands for none as well as for
    // several.
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QLatin1String("Quillo! - HELP")) {
            if (found) return nullptr;  // two would be a fault too
            found = w;
        }
    }
    return found;
}

// Needs a window that is not null, which the callers check first. Plain text is what the reader
// sees, without the markup behind it.
QString shownText(QWidget* window) {
    auto* view = window->findChild<QTextBrowser*>();
    return view ? view->toPlainText() : QString();
}

}  // namespace

// Qt Test runs the private slots one after another; a slot ending in _data supplies the rows for
// the one it is named after. The open help is shared through HelpInstance, so each test opens the
// file it needs itself.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also when a failed check left the test early, so no
    // open help reaches the next one. It also runs where help was never opened or is already
    // closed.
    void cleanup() { closeHelp(); }

    // --- the real help file ---

    void helpTableLeadsToPagesInBothLanguages() {
        HelpFile file;
        QCOMPARE(file.load(realHelpFile()), HelpLoadResult::Loaded);

        // Several windows may share a page, but a window may have only one entry; hence a set for
        // each, with only the windows' inserts checked for repeats.
        std::set<int> windows, pages;
        for (const HelpTableEntry& e : helpTable()) {
            QVERIFY2(windows.insert(e.windowId).second, "a window twice in the help table");
            pages.insert(e.page);
            QCOMPARE(helpPageForWindow(e.windowId), e.page);
            const HelpPage* page = file.page(e.page);
            QVERIFY2(page, qPrintable(QStringLiteral("page %1 missing").arg(e.page)));
            QVERIFY(!page->title.trimmed().isEmpty());
            // This page has to be left out before the split by headings: section() gives an empty
            // text for a heading that is not there, and the checks below would refuse it.
            if (e.page == HelpPageGettingStartedDe) continue;  // German only, below
            const QString de = section(*page, QStringLiteral("Deutsch"));
            const QString en = section(*page, QStringLiteral("English"));
            // The length is tested besides the language because a single German word and no
            // English one would already read as German (1 > 0).
            QVERIFY2(de.size() > 600 && readsGerman(de), qPrintable(page->title));
            QVERIFY2(en.size() > 600 && readsEnglish(en), qPrintable(page->title));
        }
        // Counts different pages, not table entries, and does so before the English start page is
        // added below. A page added to the table changes this number.
        QCOMPARE(int(pages.size()), 13);

        // The argument chooses the language: 0 gives the German start page, 1 the English one.
        // Both are measured whole, through an empty heading.
        const HelpPage* de = file.page(gettingStartedPage(0));
        const HelpPage* en = file.page(gettingStartedPage(1));
        QVERIFY(de && en);
        QVERIFY(readsGerman(section(*de, {})) && section(*de, {}).size() > 2000);
        QVERIFY(readsEnglish(section(*en, {})) && section(*en, {}).size() > 2000);

        // Every page of the file is reachable: the table's pages and the English start.
        pages.insert(HelpPageGettingStartedEn);
        // The loop over the table proved that its entries lead to pages; this one goes the other
        // way, from the file's pages back to the table.
        for (const auto& [number, page] : file.pages())
            QVERIFY2(pages.count(number), qPrintable(QStringLiteral("stray page %1").arg(number)));

        // The raw bytes are searched because the parser drops comments and stray lines, which the
        // loaded pages would therefore not show.
        QFile raw(realHelpFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("OS/2"));
    }

    // Window numbers outside the help table must give 0. That cannot be mistaken for a page, since
    // the parser refuses a page numbered 0.
    void windowsWithoutHelp_data() {
        QTest::addColumn<int>("windowId");
        QTest::newRow("saver window") << 1400;
        QTest::newRow("owner frame") << 124;
        QTest::newRow("no window") << 0;
    }
    void windowsWithoutHelp() {
        QFETCH(int, windowId);
        QCOMPARE(helpPageForWindow(windowId), 0);
    }

    // The pages name the dialogs' controls and messages as the dialogs show them.
    void pagesUseTheDialogsOwnWords_data() {
        // The phrases carry their quotation marks, low and high ones in German, straight ones in
        // English. That makes the match exact: „Neu“ is not found in „Neuer Termin“.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("german");
        QTest::addColumn<QStringList>("english");
        // The two start pages hold one language each, so the other list stays empty and nothing is
        // checked for it.
        QTest::newRow("main window, German start")
            << 20000 << QStringList{"„Termine“", "„Kalender“", "„Info/Setup“", "„Hilfe“", "„Ende“", "„Random Screen-Saver“"}
            << QStringList{};
        QTest::newRow("English start")
            << 20001 << QStringList{}
            << QStringList{"\"Dates\"", "\"Calendar\"", "\"Info/Setup\"", "\"Help\"", "\"End\""};
        // Phrases are matched letter for letter against the page, unusual spellings such as
        // "choosen" included.
        QTest::newRow("event list")
            << 20010 << QStringList{"„Datum“", "„Text“", "„Neu“", "„Ändern“", "„Löschen“", "„Suchen“", "„Ok“", "„Kein Termin angewählt!“"}
            << QStringList{"\"Date\"", "\"New\"", "\"Edit\"", "\"Delete\"", "\"Search\"", "\"No Date choosen!\""};
        QTest::newRow("about")
            << 20030 << QStringList{"„Hilfe (Inhalt)“", "„Starthilfe“", "„Konfiguration“", "„Nur 256 oder weniger Farben :-(“"}
            << QStringList{"\"Help\"", "\"Getting started\"", "\"Setup\"", "\"Only 256 or less colors :-(\""};
        QTest::newRow("editor")
            << 20040
            << QStringList{"„Jeden Monat“", "„Jedes Jahr“", "„Ton“", "„Programmstart“", "„Eine Stunde vorher warnen“",
                           "„Einen Tag vorher warnen“", "„Abbruch“", "„Es gibt im Februar keinen 30.!“",
                           "„Kann nicht eine Stunde vor 0:xx Uhr warnen!“",
                           "„Kann nicht einen Tag vor dem Monatsersten warnen!“"}
            << QStringList{"\"Every month\"", "\"Every year\"", "\"Sound\"", "\"Programstart\"",
                           "\"warn one hour before\"", "\"warn one day before\"", "\"Cancel\"",
                           "\"There's no 30th in February!\"", "\"Can't warn one hour before 0:xx o'clock!\"",
                           "\"Can't warn one day before the first of a month!\""};
        QTest::newRow("alert")
            << 20060 << QStringList{"„Termin aus Datenbank löschen“", "„Termin verlegen/editieren“", "„Quillo! - Vorankündigung (1 Stunde)“"}
            << QStringList{"\"Delete event\"", "\"Move/edit event\"", "\"Quillo! - Advance notice (1 day)\""};
        // The two lists are checked apart from each other and need not pair up: „Behalten“ stands
        // on the German side, "Cancel" on the English.
        QTest::newRow("old events")
            << 20070 << QStringList{"„Löschen“", "„Behalten“", "„Alle alten löschen“", "„Der folgende Termin ist veraltet:“"}
            << QStringList{"\"Delete\"", "\"Cancel\"", "\"Delete all antiquated\"", "\"The following event is antiquated:\""};
        QTest::newRow("search")
            << 20080 << QStringList{"„Zu suchender Text:“", "„Abbruch“"} << QStringList{"\"Search pattern\"", "\"Cancel\""};
        // The English list may ask for a German label too; the straight quotes show that it is
        // looked for in the English section.
        QTest::newRow("calendar")
            << 20090 << QStringList{"„Neuer Termin“", "„Drucken“", "„++“", "„--“"}
            << QStringList{"\"Neuer Termin\"", "\"Print\"", "\"++\"", "\"--\""};
        // A phrase without its closing quotation mark matches a text that goes on after these
        // words.
        QTest::newRow("day overview")
            << 20100 << QStringList{"„Termine am", "„Neu“", "„Ändern“", "„Löschen“"}
            << QStringList{"\"Dates on", "\"New\"", "\"Edit\"", "\"Delete\""};
        QTest::newRow("setup")
            << 20110
            << QStringList{"„Beim Start auf Symbolgröße“", "„Immer im Vordergrund“", "„Maus bekommt Focus“",
                           "„Liste beim Verlassen“", "„Sekundenanzeige“", "„Teilegröße:“", "„Augenzahl:“",
                           "„Passwörter stimmen nicht überein!“"}
            << QStringList{"\"Symbolsize on start\"", "\"Always on top\"", "\"Mouse gets focus\"",
                           "\"Liste beim Start\"", "\"List at shutdown\"", "\"Time update\"", "\"Partsize:\"",
                           "\"# eyes:\"", "\"Passwords not identical!\""};
        QTest::newRow("print")
            << 20120 << QStringList{"„Heute“", "„Eine Woche“", "„Einen Monat“", "„Ausführlich“", "„Start“", "„Keine Druckertreiber installiert!“"}
            << QStringList{"\"Today\"", "\"One week\"", "\"One month\"", "\"Detailed\"", "\"Start\"", "\"Standardqueue not found!\""};
        QTest::newRow("password")
            << 20130 << QStringList{"„Bitte das Passwort eingeben:“", "„Bitte geben Sie ein Passwort ein:“", "„Bitte nochmal zur Kontrolle:“"}
            << QStringList{"\"Please enter the password:\"", "\"Please enter a password:\"", "\"Please once again for control:\""};
        QTest::newRow("coming events")
            << 20140 << QStringList{"„Quillo! - Kommende Termine“", "„2!“", "„Kann nicht aus QUILLO.DAT lesen!“"}
            << QStringList{"\"Quillo! - Coming dates\"", "\"List at shutdown\""};
    }
    void pagesUseTheDialogsOwnWords() {
        QFETCH(int, page);
        QFETCH(QStringList, german);
        QFETCH(QStringList, english);
        HelpFile file;
        QCOMPARE(file.load(realHelpFile()), HelpLoadResult::Loaded);
        const HelpPage* p = file.page(page);
        QVERIFY(p);
        // The start pages are taken whole, so `de` and `en` are then the same text. On the other
        // pages a German phrase found only in the English section does not count.
        const bool bilingual = page != 20000 && page != 20001;
        const QString de = section(*p, bilingual ? QStringLiteral("Deutsch") : QString());
        const QString en = section(*p, bilingual ? QStringLiteral("English") : QString());
        // The phrase itself is the failure message, so a failed row names the words the page
        // lacks.
        for (const QString& words : german) QVERIFY2(de.contains(words), qPrintable(words));
        for (const QString& words : english) QVERIFY2(en.contains(words), qPrintable(words));
        if (bilingual) QVERIFY(de.contains(QLatin1String("F1")) && en.contains(QLatin1String("F1")));
    }

    // --- the parser ---

    void parsesDamagedFiles_data() {
        // `content` is the file as bytes, `pages` the text that describe() must give for it.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("pages");
        QTest::newRow("empty") << QByteArray() << QString();
        // Neighbouring lines join with a blank into one paragraph and an empty line ends it:
        // "one", "two", an empty line and "three" make P(one two) P(three).
        QTest::newRow("text before the first page and comments are dropped")
            << QByteArray("stray words\n# note\n.page 5 Five\n# inside\none\ntwo\n\nthree\n")
            << QStringLiteral("5 Five: P(one two) P(three)");
        // The second page 5 loses its title and its text; "new" must not be added to the first
        // one. Reading goes on normally at page 6.
        QTest::newRow("a repeated number keeps the first page whole")
            << QByteArray(".page 5 First\nold\n.page 5 Second\nnew\n.page 6 Six\nsix\n")
            << QStringLiteral("5 First: P(old)\n6 Six: P(six)");
        // The bad numbers are a word, zero, a negative one, one too large for a 32-bit int and
        // none at all. The lines after them must not fall to page 5, the last good page.
        QTest::newRow("a damaged page line takes its lines nowhere")
            << QByteArray(".page 5 Five\nfive\n.page x Bad\nlost\n.page 0 Zero\nlost\n.page -3 Neg\nlost\n"
                          ".page 99999999999 Huge\nlost\n.page\nlost\n.page 7 Seven\nseven\n")
            << QStringLiteral("5 Five: P(five)\n7 Seven: P(seven)");
        // After an item an indented line continues it, while "prose" at the margin starts a
        // paragraph. Headings and items end the text before them without an empty line.
        QTest::newRow("unknown directives are skipped, headings and items kept")
            << QByteArray(".page 1 One\n.bold on\n.head Deutsch\nText\n.sub Teil\n- item one\n  goes on\n-  item two\nprose\n")
            << QStringLiteral("1 One: H(Deutsch) P(Text) S(Teil) I(item one goes on) I(item two) P(prose)");
        // The byte order mark must not hide the first directive, and a line holding only CR counts
        // as empty. Runs of blanks and tabs shrink to one blank, and the last line counts without
        // its newline.
        QTest::newRow("CR LF, a byte order mark, blanks and no final newline")
            << QByteArray("\xef\xbb\xbf.page \t8   Eight  \r\n  spaced \t  out  \r\n\r\nlast")
            << QStringLiteral("8 Eight: P(spaced out) P(last)");
        // Each of the two bad bytes becomes one replacement character, and the text around them
        // stays.
        QTest::newRow("bytes that are not UTF-8 do not lose the page")
            << QByteArray(".page 9 Nine\nbad \xff\xfe bytes\n") << QStringLiteral("9 Nine: P(bad \uFFFD\uFFFD bytes)");
        // A number alone makes a page: it is kept with an empty title and no blocks.
        QTest::newRow("a page without title or text")
            << QByteArray(".page 3\n.page 4 Four\n") << QStringLiteral("3 :\n4 Four:");
    }
    void parsesDamagedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, pages);
        // A new HelpFile for each row, so no pages of an earlier row can be left in it.
        HelpFile file;
        file.parse(content);
        QCOMPARE(describe(file), pages);
    }

    void loaderReportsWhatItFound() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString empty = dir.filePath(QStringLiteral("empty.hlp"));
        const QString noPages = dir.filePath(QStringLiteral("nopages.hlp"));
        // The temporary QFile creates the file and closes it at the end of the statement, which
        // leaves it with no bytes.
        QFile(empty).open(QIODevice::WriteOnly);
        QFile f(noPages);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# only a comment\nand text outside any page\n");
        // Closing writes out the buffered text before load() opens the file by its name.
        f.close();

        HelpFile file;
        // No file of this name was made in the new directory. The directory itself, next, does
        // exist but cannot be read as a file, which must be told apart from a missing one.
        QCOMPARE(file.load(dir.filePath(QStringLiteral("Quillo!.hlp"))), HelpLoadResult::Missing);
        QCOMPARE(file.load(dir.path()), HelpLoadResult::Unreadable);
        QCOMPARE(file.load(empty), HelpLoadResult::NoPages);
        QCOMPARE(file.load(noPages), HelpLoadResult::NoPages);
        QVERIFY(file.pages().empty());

        // Opening fails for a file without pages just as for a missing one, and neither attempt
        // may leave a HelpInstance behind.
        QVERIFY(!openHelp(dir.filePath(QStringLiteral("Quillo!.hlp"))));
        QVERIFY(!openHelp(noPages));
        QVERIFY(HelpInstance == nullptr);
        // Both texts are byte strings in UTF-8 and name the two languages at once.
        QCOMPARE(QString::fromUtf8(NoHelpFileText), QStringLiteral("HLP-File nicht vorhanden! / No HLP-File found!"));
        QCOMPARE(QString::fromUtf8(NoHelpFileTitle), QStringLiteral("FEHLER / ERROR"));
    }

    // --- the viewer ---

    void nothingHappensWithoutHelp() {
        // After the failed opening, the calls that show or close help must simply return, without
        // making a viewer.
        QVERIFY(!openHelp(QStringLiteral("/nonexistent/Quillo!.hlp")));
        showHelpPage(20000);
        showHelpContents();
        closeHelp();
        QVERIFY(helpViewer() == nullptr);
        QVERIFY(visibleHelpWindow() == nullptr);
    }

    void viewerShowsTheAskedPageAndItsContents() {
        QVERIFY(openHelp(realHelpFile()));
        // The reference points into HelpInstance, so it is used only up to the closeHelp() further
        // down.
        const HelpFile& file = HelpInstance->file;

        showHelpPage(HelpPageSetup);
        QWidget* window = visibleHelpWindow();
        QVERIFY(window);
        // The viewer puts the page's title before its text, so the start of the shown text tells
        // which page is up.
        QVERIFY(shownText(window).startsWith(file.page(HelpPageSetup)->title));
        QVERIFY(shownText(window).contains(QStringLiteral("Passwörter stimmen nicht überein!")));

        // One window, re-used and brought up again after it was closed.
        QTest::keyClick(window, Qt::Key_Escape);
        // Escape hides the window but does not destroy it; the comparison below expects the same
        // window back.
        QVERIFY(!window->isVisible());
        showHelpContents();
        QCOMPARE(visibleHelpWindow(), window);

        auto* list = window->findChild<QListWidget*>();
        QVERIFY(list);
        // The contents have one row for each page, in the order of file.pages(), which the loop
        // below relies on when it counts the rows along.
        QCOMPARE(list->count(), int(file.pages().size()));
        int row = 0;
        for (const auto& [number, page] : file.pages()) QCOMPARE(list->item(row++)->text(), page.title);

        // Choosing in the contents shows the page; moving through it too.
        list->setCurrentRow(0);
        QVERIFY(shownText(window).startsWith(file.page(HelpPageGettingStartedDe)->title));
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(shownText(window).startsWith(file.page(HelpPageGettingStartedEn)->title));
        QCOMPARE(helpViewer()->currentPage(), HelpPageGettingStartedEn);

        // A page the file lacks says so.
        showHelpPage(12345);
        QVERIFY(shownText(window).contains(QLatin1String("12345")));
        // 0 means that no page of the file is shown, although the window stays up with its
        // message.
        QCOMPARE(helpViewer()->currentPage(), 0);

        // After closing, a request for a page that exists must not bring a window back. `window`
        // and `file` are not used past this point.
        closeHelp();
        QVERIFY(visibleHelpWindow() == nullptr);
        showHelpPage(HelpPageSetup);
        QVERIFY(visibleHelpWindow() == nullptr);
    }

    void pageTextIsEscapedAndKeepsItsParagraphs() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillo!.hlp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Tags and "&amp;" must reach the reader as typed. If the text went in as markup, "<i>"
        // would vanish and "&amp;" would show as "&".
        f.write(".page 7 <b>Tags</b> & more\nfirst <i>line</i>\ncontinued\n\nsecond &amp; para\n- an item\n");
        f.close();
        QVERIFY(openHelp(path));
        showHelpPage(7);
        QWidget* window = visibleHelpWindow();
        QVERIFY(window);
        // Plain text gives one line for each block, so exactly four are expected: the title, two
        // paragraphs and the item. "continued" has joined the line before it.
        QCOMPARE(shownText(window).split(u'\n'),
                 (QStringList{"<b>Tags</b> & more", "first <i>line</i> continued", "second &amp; para", "an item"}));
    }

    // A modal dialog blocks input to other windows; help asked for inside it
    // must still take keys, also from a dialog opened by a dialog, and outlive
    // the dialogs.
    void viewerWorksAboveModalDialogs() {
        QVERIFY(openHelp(realHelpFile()));
        // show() returns at once where exec() would wait, so the test can go on while the dialog
        // is modal. The modality is set before showing, and dropping the pointer destroys the
        // dialog.
        auto openModal = [] {
            auto dialog = std::make_unique<QDialog>();
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            return dialog;
        };
        // Turns null if the window is destroyed, so checking it after a dialog has gone proves
        // that the help outlived that dialog. The lambda below holds it by reference and sees the
        // window assigned later.
        QPointer<QWidget> window;
        // Escape through the window system, which drops input for blocked windows.
        auto escapeCloses = [&] {
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            return !window->isVisible();
        };

        auto about = openModal();
        // The dialog must really be on the screen before help is asked for, so that the help comes
        // up above it.
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        showHelpPage(HelpPageAbout);
        window = visibleHelpWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(escapeCloses());

        // `about` is still open here, so this is the case of a second modal dialog over the first.
        auto setup = openModal();
        QVERIFY(QTest::qWaitForWindowExposed(setup.get()));
        showHelpPage(HelpPageSetup);
        QCOMPARE(visibleHelpWindow(), window.data());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(escapeCloses());

        showHelpPage(HelpPageSetup);
        setup.reset();  // closes while the help is shown
        QVERIFY(window);
        // Repeated with the event loop running in between, so the window gets time to settle after
        // the dialog has gone; each try sends Escape again.
        QTRY_VERIFY(escapeCloses());

        showHelpPage(HelpPageAbout);
        // With the last modal dialog gone, the same window must still be visible, show its page
        // and take keys.
        about.reset();
        QVERIFY(window);
        QCOMPARE(visibleHelpWindow(), window.data());
        QVERIFY(shownText(window).startsWith(HelpInstance->file.page(HelpPageAbout)->title));
        QVERIFY(escapeCloses());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the tests. The moc output
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
