// The password dialog, driven offscreen by keys: the sequence that sets or
// removes the password from the setup dialog, the prompts, and the entry
// field that ends only by OK and keeps nothing.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "core/file_io.h"
#include "core/password.h"
#include "core/settings.h"
#include "core/setup_choices.h"
#include "dialogs/password_dialog.h"
#include "dialogs/setup_dialog.h"
#include "platform/help.h"
#include "platform/screen.h"
#include "resources/templates.h"
#include "resources/templates_setup.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using guitest::click;
using guitest::decoded;
using guitest::LineRecorder;
using guitest::ModalAnswerer;
using guitest::runThenEnd;
using guitest::settingsFile;
using guitest::textOf;

namespace {

// Types one entry into each password dialog and presses Enter, writing
// down the prompts it saw.
struct PasswordTyper {
    // The callback keeps a pointer to this object, so a typer must stay where it was built for as
    // long as answerer_ lives.
    explicit PasswordTyper(QStringList entries)
        : entries_(std::move(entries)), answerer_([this](QWidget* w) { answer(w); }) {}

    // Widgets of another type, such as the setup dialog, are passed over. When the entries run out
    // an empty one is typed, so an unexpected prompt is still answered and shows up as a surplus
    // item in prompts instead of leaving the test stuck.
    void answer(QWidget* w) {
        auto* dialog = dynamic_cast<PasswordDialog*>(w);
        if (dialog == nullptr) return;
        prompts << textOf(*dialog, IdPasswordPrompt);
        titles << dialog->windowTitle();
        auto* field = qobject_cast<QLineEdit*>(dialog->item(IdPasswordEntry));
        const QString entry = next_ < entries_.size() ? entries_[next_] : QString();
        ++next_;
        guitest::typeKeys(field, entry);
        // Has to be read before Return, because the dialog empties its field when it ends.
        shownLengths << field->text().size();
        QTest::keyClick(field, Qt::Key_Return);
    }

    QStringList prompts;
    QStringList titles;
    QList<int> shownLengths;  // characters in the field when Enter was pressed

private:
    QStringList entries_;
    qsizetype next_ = 0;
    // Declared last so that entries_ and next_ exist before the callback can run and are still
    // there until it is gone.
    ModalAnswerer answerer_;
};

}  // namespace

class PasswordDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { readScreenFacts(); }

    void init() {
        QVERIFY(dir_.isValid());
        // passwordSequence compares the whole list of recorded messages, so every row relies on
        // starting with an empty one.
        guitest::startSetupAfresh(dir_.path(), messages_);
    }
    void cleanup() { guitest::endSetupTest(); }

    // --- the password-setting sequence --------------------------------------

    void passwordSequence_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("storedBefore");  // empty: none, passwordEnabled 0
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("enabledAfter");
        QTest::addColumn<QString>("passwordAfter");  // empty: none stored
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        const QString de1 = "Bitte geben Sie ein Passwort ein:", de2 = "Bitte nochmal zur Kontrolle:";
        const QString en1 = "Please enter a password:", en2 = "Please once again for control:";
        // Used by rows with no stored password, where these two clicks together bring up the
        // prompts.
        const QList<int> tickAndOk{IdSetupPasswordOn, DidOk};
        QTest::newRow("equal entries") << 0 << "" << tickAndOk << QStringList{"Geheim", "Geheim"}
                                       << QStringList{de1, de2} << 1 << "Geheim" << "" << true;
        // The entries differ only in the case of the first letter, which is enough to reject them.
        // No password is stored, yet OK still writes the settings.
        QTest::newRow("different entries") << 0 << "" << tickAndOk << QStringList{"Geheim", "geheim"}
                                           << QStringList{de1, de2} << 0 << "" << "FEHLER|Passwörter stimmen nicht überein!|Cancel"
                                           << true;
        // The first entry is a prefix of the second, so a comparison that stopped at the shorter
        // length would wrongly accept the pair.
        QTest::newRow("different entries, English")
            << 1 << "" << tickAndOk << QStringList{"Secret", "Secrets"} << QStringList{en1, en2} << 0 << ""
            << "ERROR|Passwords not identical!|Cancel" << true;
        // An empty first entry ends the sequence: there is no second prompt and no error message.
        QTest::newRow("empty first entry") << 0 << "" << tickAndOk << QStringList{""} << QStringList{de1} << 0
                                           << "" << "" << true;
        // An empty second entry counts as giving up, not as a mismatch, so no message appears
        // although the entries differ.
        QTest::newRow("empty second entry") << 0 << "" << tickAndOk << QStringList{"Geheim", ""}
                                            << QStringList{de1, de2} << 0 << "" << "" << true;
        // Both entries lose their nineteenth letter, the s, in the same way. They still match, and
        // the password ends at r.
        QTest::newRow("nineteen typed, the field takes eighteen")
            << 0 << "" << tickAndOk << QStringList{"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"}
            << QStringList{de1, de2} << 1 << "abcdefghijklmnopqr" << "" << true;
        QTest::newRow("stored password: OK asks nothing") << 0 << "alt" << QList<int>{DidOk} << QStringList{}
                                                           << QStringList{} << 1 << "alt" << "" << true;
        // The button stores the password in AppSettings at once. Cancel does not take it back; it
        // only leaves the file unwritten.
        QTest::newRow("button then Cancel: in memory, not in the file")
            << 0 << "" << QList<int>{IdSetupPasswordButton, DidCancel} << QStringList{"neu", "neu"}
            << QStringList{de1, de2} << 1 << "neu" << "" << false;
        QTest::newRow("button replaces the stored password")
            << 0 << "alt" << QList<int>{IdSetupPasswordButton, DidOk} << QStringList{"neu", "neu"}
            << QStringList{de1, de2} << 1 << "neu" << "" << true;
        // With the button, an empty first entry removes the password and switches it off, and
        // Cancel does not restore it.
        QTest::newRow("button, empty entry removes the stored password")
            << 0 << "alt" << QList<int>{IdSetupPasswordButton, DidCancel} << QStringList{""} << QStringList{de1}
            << 0 << "" << "" << false;
        // With a stored password the box starts ticked, so the same click that switches the
        // password on in other rows switches it off here.
        QTest::newRow("password off at OK clears the stored one")
            << 0 << "alt" << QList<int>{IdSetupPasswordOn, DidOk} << QStringList{} << QStringList{} << 0 << ""
            << "" << true;
    }
    // Each row sets up the settings, plays its clicks while the typer answers the prompts, then
    // compares what was asked, what is in memory and what reached the file.
    void passwordSequence() {
        QFETCH(int, language);
        QFETCH(QString, storedBefore);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, prompts);
        QFETCH(int, enabledAfter);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, message);
        QFETCH(bool, written);
        AppSettings.language = static_cast<std::uint16_t>(language);
        // Set before the setup dialog is built, so that it starts from the stored password.
        if (!storedBefore.isEmpty()) {
            AppSettings.passwordEnabled = 1;
            QVERIFY(setPassword(AppSettings, storedBefore.toStdString()));
        }
        // Must exist before the clicks: a click can open a modal password dialog, and the typer is
        // what fills it in and ends it.
        PasswordTyper typer(typed);
        SetupDialog setup(nullptr);
        runThenEnd(setup, [&] {
            for (int id : clicks) {
                click(setup, id);
                // The tick box must follow the button's result at once, before OK or Cancel:
                // ticked after "neu" twice, unticked after an empty entry. A failing QCOMPARE
                // returns from the lambda only, so the checks below still run.
                if (id == IdSetupPasswordButton)
                    QCOMPARE(setup.isChecked(IdSetupPasswordOn), enabledAfter == 1);
            }
        });
        // Comparing whole lists catches a missing or surplus prompt as well as a wrong text.
        QCOMPARE(typer.prompts, prompts);
        for (const QString& title : typer.titles) QCOMPARE(title, QString("Quillo! - Passwort"));
        for (int length : typer.shownLengths) QVERIFY(length <= 18);
        QCOMPARE(messages_.shown, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(static_cast<int>(AppSettings.passwordEnabled), enabledAfter);
        QCOMPARE(hasPassword(AppSettings), !passwordAfter.isEmpty());
        if (!passwordAfter.isEmpty()) QVERIFY(passwordMatches(AppSettings, passwordAfter.toStdString()));

        const QByteArray file = settingsFile();
        // An empty result stands for no settings file, which is what the rows ending in Cancel
        // expect.
        QCOMPARE(!file.isEmpty(), written);
        if (written) {
            QCOMPARE(decoded(file).passwordEnabled, AppSettings.passwordEnabled);
            QCOMPARE(decoded(file).password, AppSettings.password);
            // No typed entry may appear in the file as plain UTF-8, including those that were
            // rejected. Empty entries are skipped because every byte array contains the empty
            // string.
            for (const QString& entry : typed)
                if (!entry.isEmpty()) QVERIFY(!file.contains(entry.toUtf8()));
        }
    }

    // --- the password dialog on its own --------------------------------------

    void passwordPrompts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("unlock, German") << 0 << 0 << "Bitte das Passwort eingeben:";
        QTest::newRow("unlock, English") << 0 << 1 << "Please enter the password:";
        QTest::newRow("new, German") << 1 << 0 << "Bitte geben Sie ein Passwort ein:";
        QTest::newRow("new, English") << 1 << 1 << "Please enter a password:";
        QTest::newRow("again, German") << 2 << 0 << "Bitte nochmal zur Kontrolle:";
        QTest::newRow("again, English") << 2 << 1 << "Please once again for control:";
    }
    void passwordPrompts() {
        QFETCH(int, mode);
        QFETCH(int, language);
        QFETCH(QString, prompt);
        AppSettings.language = static_cast<std::uint16_t>(language);
        // The mode is a global, not a constructor argument, so it and the language are set before
        // the dialog is built.
        PasswordDialogMode = static_cast<std::uint16_t>(mode);
        PasswordDialog dialog(nullptr);
        runThenEnd(dialog, [&] {
            // The title keeps its German word in the English rows too; only the prompt is
            // translated.
            QCOMPARE(dialog.windowTitle(), QString("Quillo! - Passwort"));
            QCOMPARE(textOf(dialog, IdPasswordPrompt), prompt);
            // Return on an untouched field is accepted and yields an empty entry, which the setup
            // sequence uses to stop or to remove a password.
            QTest::keyClick(dialog.item(IdPasswordEntry), Qt::Key_Return);
        });
        QVERIFY(dialog.entry().empty());
    }

    // Typing gives 14 characters, Backspace removes the plus sign and leaves 13, and "Sechs!"
    // would make 19. The limit of 18 drops the exclamation mark, so the entry ends in "Sechs".
    void passwordEndsOnlyByOkAndLeavesNothingInTheField() {
        AppSettings.language = 1;
        PasswordDialog dialog(nullptr);
        auto* field = qobject_cast<QLineEdit*>(dialog.item(IdPasswordEntry));
        const int result = runThenEnd(dialog, [&] {
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QCOMPARE(field->maxLength(), 18);
            QCOMPARE(dialog.focusWidget(), field);
            // The text does not move while it grows, so no copy of its
            // beginning is left behind in freed memory.
            const QChar* buffer = field->text().constData();
            guitest::typeKeys(field, "Zw\u00f6lf Zeichen+");
            QTest::keyClick(field, Qt::Key_Backspace);
            guitest::typeKeys(field, "Sechs!");
            QCOMPARE(field->text().constData(), buffer);
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(guitest::staysOpenOnClose(&dialog));
            // Lets a close that was merely queued by Escape or the close request take effect
            // before visibility is checked.
            QApplication::processEvents();
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(result, 1);
        QCOMPARE(std::string(dialog.entry()), std::string("Zw\u00f6lf ZeichenSechs"));
        // The password is now held by entry() alone. The undo history is checked as well, since an
        // emptied field could otherwise bring the text back.
        QCOMPARE(field->text(), QString());
        QVERIFY(!field->isUndoAvailable());
    }

private:
    QTemporaryDir dir_;
    // A member because init passes it to startSetupAfresh and the test body reads it afterwards.
    LineRecorder messages_;
};

QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
