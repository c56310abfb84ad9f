// The about dialog, driven offscreen by clicks: its texts in both
// languages and colour depths, its help buttons, and the language switch
// from its setup button through the windows.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/main_window.h"
#include "core/file_io.h"
#include "core/password.h"
#include "core/settings.h"
#include "core/setup_choices.h"
#include "dialogs/about_dialog.h"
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

// Opens the about dialog in its modal loop and checks it from inside, because the call that runs
// it returns only once the dialog has ended. Language and colour depth reach the dialog through
// the globals AppSettings and DeepColour, so the tests that vary them set them before building it.
// The last test goes through the main window instead and follows a language change through nested
// dialogs, the settings file and the next activation.
class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { readScreenFacts(); }

    void init() {
        QVERIFY(dir_.isValid());
        guitest::startSetupAfresh(dir_.path(), messages_);
    }
    void cleanup() { guitest::endSetupTest(); }

    // --- about --------------------------------------------------------------

    void aboutDialog_data() {
        // Language 0 is German and 1 English. The note about few colours is expected only where
        // deepColour is 0; with 1 its field must be empty.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("deepColour");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("buttons");
        const QStringList de{"&Hilfe (Inhalt)", "&Starthilfe", "&Konfiguration", "&Ok"};
        const QStringList en{"&Help", "&Getting started", "&Setup", "&Ok"};
        QTest::newRow("German, 256 colours") << 0 << 0 << "Nur 256 oder weniger Farben :-(" << de;
        QTest::newRow("German, more colours") << 0 << 1 << "" << de;
        QTest::newRow("English, 256 colours") << 1 << 0 << "Only 256 or less colors :-(" << en;
        QTest::newRow("English, more colours") << 1 << 1 << "" << en;
    }
    void aboutDialog() {
        QFETCH(int, language);
        QFETCH(int, deepColour);
        QFETCH(QString, note);
        QFETCH(QStringList, buttons);
        AppSettings.language = static_cast<std::uint16_t>(language);
        DeepColour = deepColour;
        AboutDialog about(nullptr);
        // QVERIFY and QCOMPARE return from the function they stand in, here the lambda: after a
        // failed check the rest of it, the click on OK included, is not run.
        const int result = runThenEnd(about, [&] {
            QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
            // The frame must sit centred on a 1024 by 768 screen. A frame 401 wide belongs at
            // (1024 - 401) / 2 = 311, as the division drops the half.
            QCOMPARE(frameX(&about), (1024 - frameWidth(&about)) / 2);
            QCOMPARE(frameY(&about), (768 - frameHeight(&about)) / 2);
            QCOMPARE(textOf(about, IdAboutVersion), QString("Quillo! V1.5"));
            QCOMPARE(textOf(about, IdAboutColourNote), note);
            // The extra parentheses keep the commas inside the braces from being read as further
            // macro arguments.
            QCOMPARE((QStringList{textOf(about, IdAboutHelpContents), textOf(about, IdAboutGettingStarted),
                                  textOf(about, IdAboutSetup), textOf(about, DidOk)}),
                     buttons);
            // Escape rejects an ordinary QDialog; this one must stay. Events are processed before
            // the visibility check so that a close still queued would show.
            QTest::keyClick(&about, Qt::Key_Escape);
            QVERIFY(guitest::staysOpenOnClose(&about));
            QApplication::processEvents();
            QVERIFY(about.isVisible());
            // Every activation sets the texts in the language of the moment.
            AppSettings.language = static_cast<std::uint16_t>(1 - language);
            // sendEvent delivers at once, so the new texts can be compared on the next line. In a
            // German row language is 0, the setting becomes 1 - 0 = 1 and the first button must
            // read &Help.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&about, &activate);
            QCOMPARE(textOf(about, IdAboutHelpContents), language == 1 ? QString("&Hilfe (Inhalt)") : "&Help");
            if (deepColour == 0)
                QCOMPARE(textOf(about, IdAboutColourNote),
                         language == 1 ? QString("Nur 256 oder weniger Farben :-(") : "Only 256 or less colors :-(");
            QTest::mouseClick(qobject_cast<QPushButton*>(about.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(result, 1);
    }

    // The first block has to run before openHelp: it expects that no help viewer exists yet.
    void aboutHelpButtons() {
        // Without help the buttons do nothing.
        {
            AboutDialog about(nullptr);
            runThenEnd(about, [&] {
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(IdAboutGettingStarted)), Qt::LeftButton);
                QCOMPARE(helpViewer(), nullptr);
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(DidOk)), Qt::LeftButton);
            });
        }
        QVERIFY(openHelp(qEnvironmentVariable("QUILLO_SOURCE_DIR") + "/resources/Quillo!.hlp"));
        for (int language : {0, 1}) {
            AppSettings.language = static_cast<std::uint16_t>(language);
            AboutDialog about(nullptr);
            runThenEnd(about, [&] {
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(IdAboutGettingStarted)), Qt::LeftButton);
                QCOMPARE(helpViewer()->currentPage(), language == 1 ? 20001 : 20000);
                // Hidden again so that the visibility check after the next click proves that the
                // contents button itself brought the viewer up.
                helpViewer()->hide();
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(IdAboutHelpContents)), Qt::LeftButton);
                QVERIFY(helpViewer()->isVisible());
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(DidOk)), Qt::LeftButton);
            });
        }
    }

    // --- the language switch through the windows ------------------------------

    void languageSwitchRelabelsAboutAndMainWindow() {
        AppSettings.listAtStart = 0;
        MainWindow window;
        window.open();
        QApplication::setActiveWindow(&window);
        QCOMPARE(qobject_cast<QPushButton*>(window.item(IdMainDates))->text(), QString("&Termine"));

        QStringList seen;
        // The calls nest: the click on the setup button in the about branch does not return until
        // the setup dialog, answered by a second call, has closed. That is why seen holds the
        // about dialog twice, with the setup dialog in between.
        ModalAnswerer answerer([&](QWidget* w) {
            if (auto* setup = dynamic_cast<SetupDialog*>(w)) {
                seen << "setup";
                click(*setup, IdSetupEnglish);
                QTest::mouseClick(qobject_cast<QPushButton*>(setup->item(DidOk)), Qt::LeftButton);
            } else if (auto* about = dynamic_cast<AboutDialog*>(w)) {
                seen << "about " + textOf(*about, IdAboutSetup);
                QTest::mouseClick(qobject_cast<QPushButton*>(about->item(IdAboutSetup)), Qt::LeftButton);
                // The setup dialog has closed: the about dialog speaks English.
                seen << "about " + textOf(*about, IdAboutSetup);
                QTest::mouseClick(qobject_cast<QPushButton*>(about->item(DidOk)), Qt::LeftButton);
            }
        });
        QTest::mouseClick(qobject_cast<QPushButton*>(window.item(IdMainInfoSetup)), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"about &Konfiguration", "setup", "about &Setup"}));
        QCOMPARE(decoded(settingsFile()).language, std::uint16_t{1});

        // The main window follows at its next activation.
        QApplication::setActiveWindow(nullptr);
        // Taking the active window away first makes this a real change; activating a window that
        // is already active would send it no event.
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(qobject_cast<QPushButton*>(window.item(IdMainDates))->text(), QString("&Dates"));
        window.dismiss(1);
    }

private:
    QTemporaryDir dir_;
    LineRecorder messages_;
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included here, after
// the class.
QTEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
