// The about dialog, the setup dialog and the password entry, driven
// offscreen by clicks and keys; what OK stores is read back from the file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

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
using guitest::textOf;

namespace {

// Runs `dialog` modally; `act` runs once it is on the screen. A failed check
// inside `act` leaves it early; the dialog is then ended with -1.
int runWith(Dialog& dialog, std::function<void()> act) {
    return guitest::runAtFirstTurn(dialog, [&] {
        act();
        if (dialog.isVisible()) dialog.dismiss(-1);
    });
}

void keys(const Dialog& d, int id, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(d.item(id), key);
}

QSpinBox* spin(const Dialog& d, int id) { return qobject_cast<QSpinBox*>(d.item(id)); }

// The four radio buttons of a corner that are ticked.
QList<int> tickedCorners(const Dialog& d, int first) {
    QList<int> ticked;
    for (int i = 0; i < CornerCount; ++i)
        if (d.isChecked(first + i)) ticked << first + i;
    return ticked;
}

QByteArray settingsFile() {
    QFile file(SettingsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Settings decoded(const QByteArray& bytes) {
    Settings s;
    decodeSettings(s, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    return s;
}

// The names of the fields in which `a` and `b` differ.
QStringList differences(const Settings& a, const Settings& b) {
    QStringList out;
    const auto field = [&](const char* name, auto Settings::*member) {
        if (!(a.*member == b.*member)) out << name;
    };
    field("mainWindowPos", &Settings::mainWindowPos);
    field("listWindowPos", &Settings::listWindowPos);
    field("editWindowPos", &Settings::editWindowPos);
    field("calendarWindowPos", &Settings::calendarWindowPos);
    field("dayWindowPos", &Settings::dayWindowPos);
    field("minimizeAtStart", &Settings::minimizeAtStart);
    field("clockInterval", &Settings::clockInterval);
    field("language", &Settings::language);
    field("alwaysOnTop", &Settings::alwaysOnTop);
    field("passwordEnabled", &Settings::passwordEnabled);
    for (std::size_t i = 0; i < SaverSlots; ++i)
        if (a.saverEnabled[i] != b.saverEnabled[i]) out << QString("saverEnabled[%1]").arg(i);
    field("password", &Settings::password);
    field("saverIdleMinutes", &Settings::saverIdleMinutes);
    field("activateCornerX", &Settings::activateCornerX);
    field("activateCornerY", &Settings::activateCornerY);
    field("blockCornerX", &Settings::blockCornerX);
    field("blockCornerY", &Settings::blockCornerY);
    field("wormThickLines", &Settings::wormThickLines);
    field("swarmThickLines", &Settings::swarmThickLines);
    field("wormCount", &Settings::wormCount);
    field("swarmCount", &Settings::swarmCount);
    field("swarmColorChange", &Settings::swarmColorChange);
    field("puzzleSlow", &Settings::puzzleSlow);
    field("puzzlePartSize", &Settings::puzzlePartSize);
    field("eyesCount", &Settings::eyesCount);
    field("torchSize", &Settings::torchSize);
    field("listAtExit", &Settings::listAtExit);
    field("mouseFocus", &Settings::mouseFocus);
    field("swarmSpeed", &Settings::swarmSpeed);
    field("swarmHunted", &Settings::swarmHunted);
    field("listAtStart", &Settings::listAtStart);
    field("activateCornerOn", &Settings::activateCornerOn);
    field("blockCornerOn", &Settings::blockCornerOn);
    return out;
}

// Settings with a value of its own in every field the dialog shows, on a
// screen of 1024 x 768.
Settings knownSettings() {
    Settings s;
    s.mainWindowPos.x = 17;
    s.dayWindowPos.y = 33;
    for (std::size_t i = 0; i < SaverSlots; ++i) s.saverEnabled[i] = (i % 2 == 0 || i >= 14) ? 1 : 0;
    s.minimizeAtStart = 1;
    s.alwaysOnTop = 0;
    s.mouseFocus = 1;
    s.listAtStart = 0;
    s.listAtExit = 1;
    s.wormThickLines = 0;
    s.swarmThickLines = 1;
    s.swarmColorChange = 1;
    s.puzzleSlow = 0;
    s.passwordEnabled = 0;
    s.activateCornerOn = 0;
    s.blockCornerOn = 1;
    s.clockInterval = 58;
    s.language = 0;
    s.saverIdleMinutes = 7;
    s.swarmCount = 100;
    s.wormCount = 250;
    s.eyesCount = 4;
    s.torchSize = 12;
    s.swarmSpeed = 9;
    s.swarmHunted = 5;
    s.puzzlePartSize = 3;
    s.activateCornerX = 1023;  // top right
    s.activateCornerY = 767;
    s.blockCornerX = 0;  // bottom left
    s.blockCornerY = 0;
    return s;
}

struct FlagCase {
    int id;
    std::uint32_t Settings::*field;
};
const FlagCase Flags[] = {
    {IdSetupMinimizeAtStart, &Settings::minimizeAtStart}, {IdSetupAlwaysOnTop, &Settings::alwaysOnTop},
    {IdSetupMouseFocus, &Settings::mouseFocus},           {IdSetupListAtStart, &Settings::listAtStart},
    {IdSetupListAtExit, &Settings::listAtExit},           {IdSetupWormThick, &Settings::wormThickLines},
    {IdSetupSwarmThick, &Settings::swarmThickLines},      {IdSetupSwarmColour, &Settings::swarmColorChange},
    {IdSetupPuzzleSlow, &Settings::puzzleSlow},           {IdSetupPasswordOn, &Settings::passwordEnabled},
    {IdSetupActivateOn, &Settings::activateCornerOn},     {IdSetupBlockOn, &Settings::blockCornerOn},
};

// Records message boxes instead of showing them.
class Recorder : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton button) override {
        shown << QString::fromStdString(title + "|" + text + (button == MessageButton::Cancel ? "|Cancel" : "|Ok"));
    }
    QStringList shown;
};

// Answers every modal dialog that comes up while it lives, once, from the
// event loop (so an answer may open a dialog of its own).
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal->property("answered").toBool()) return;
            modal->setProperty("answered", true);
            QPointer<QWidget> target = modal;
            QMetaObject::invokeMethod(
                qApp, [this, target] { if (target) answer_(target); }, Qt::QueuedConnection);
        });
        timer_.start(10);
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};

// Types one entry into each password dialog and presses Enter, writing
// down the prompts it saw.
struct PasswordTyper {
    explicit PasswordTyper(QStringList entries)
        : entries_(std::move(entries)), answerer_([this](QWidget* w) { answer(w); }) {}

    void answer(QWidget* w) {
        auto* dialog = dynamic_cast<PasswordDialog*>(w);
        if (dialog == nullptr) return;
        prompts << textOf(*dialog, IdPasswordPrompt);
        titles << dialog->windowTitle();
        auto* field = qobject_cast<QLineEdit*>(dialog->item(IdPasswordEntry));
        const QString entry = next_ < entries_.size() ? entries_[next_] : QString();
        ++next_;
        guitest::typeKeys(field, entry);
        shownLengths << field->text().size();
        QTest::keyClick(field, Qt::Key_Return);
    }

    QStringList prompts;
    QStringList titles;
    QList<int> shownLengths;  // characters in the field when Enter was pressed

private:
    QStringList entries_;
    qsizetype next_ = 0;
    ModalAnswerer answerer_;
};

}  // namespace

class SetupDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { readScreenFacts(); }

    void init() {
        QVERIFY(dir_.isValid());
        QDir::setCurrent(dir_.path());
        QFile::remove(SettingsFileName);
        QFile::remove(EventFileName);
        AppSettings = Settings{};
        ScreenWidth = 1024;
        ScreenHeight = 768;
        DeepColour = 1;
        PasswordDialogMode = PasswordModeUnlock;
        setMessagePort(&messages_);
        messages_.shown.clear();
    }
    void cleanup() {
        setMessagePort(nullptr);
        closeHelp();
    }

    // --- setup: opening and Cancel -----------------------------------------

    void setupShowsTheSettingsAndCancelKeepsThem() {
        AppSettings = knownSettings();
        const Settings before = AppSettings;
        SetupDialog setup(nullptr);
        const int result = runWith(setup, [&] {
            QCOMPARE(setup.windowTitle(), QString("Quillo! - Konfiguration"));
            QVERIFY(!(setup.windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(frameX(&setup), (1024 - frameWidth(&setup)) / 2);
            for (std::size_t i = 0; i < SaverAnimationCount; ++i)
                QVERIFY2(setup.isChecked(SaverCheckBoxIds[i]) == (i % 2 == 0), SaverAnimations[i].name);
            for (const FlagCase& f : Flags)
                QVERIFY2(setup.isChecked(f.id) == (before.*f.field == 1), qPrintable(QString::number(f.id)));
            QVERIFY(setup.isChecked(IdSetupSecondsOff));
            QVERIFY(!setup.isChecked(IdSetupSecondsOn));
            QVERIFY(setup.isChecked(IdSetupGerman));
            QVERIFY(!setup.isChecked(IdSetupEnglish));
            QCOMPARE(tickedCorners(setup, IdSetupActivateFirst), QList<int>{IdSetupActivateFirst + 1});
            QCOMPARE(tickedCorners(setup, IdSetupBlockFirst), QList<int>{IdSetupBlockFirst + 2});

            // Every spin field: its value, its limits, and no typing into it.
            const struct {
                int id, value, low, high;
            } spins[] = {
                {IdSetupIdleMinutes, 7, 0, 30}, {IdSetupSwarmCount, 100, 2, 300}, {IdSetupWormCount, 250, 1, 300},
                {IdSetupEyesCount, 4, 2, 10},   {IdSetupTorchSize, 12, 5, 48},    {IdSetupSwarmSpeed, 9, 1, 25},
                {IdSetupSwarmHunted, 5, 1, 9},
            };
            for (const auto& s : spins) {
                QSpinBox* box = spin(setup, s.id);
                QVERIFY(box);
                QCOMPARE(box->value(), s.value);
                QCOMPARE(box->minimum(), s.low);
                QCOMPARE(box->maximum(), s.high);
                QTest::keyClicks(box, "2");
                QCOMPARE(box->value(), s.value);
            }

            auto* sizes = qobject_cast<QComboBox*>(setup.item(IdSetupPartSize));
            QVERIFY(sizes && !sizes->isEditable());
            QStringList entries;
            for (int i = 0; i < sizes->count(); ++i) entries << sizes->itemText(i);
            QCOMPARE(entries, (QStringList{"Random", "4", "8", "16", "32", "40", "60", "80", "100", "120"}));
            QCOMPARE(sizes->currentIndex(), 3);

            // The column of names inside "Screen Saver", top to bottom.
            const QRect saverBox = setup.item(IdSetupSaverBox)->geometry();
            std::vector<QCheckBox*> column;
            for (auto* box : setup.findChildren<QCheckBox*>())
                if (saverBox.contains(box->geometry())) column.push_back(box);
            std::sort(column.begin(), column.end(),
                      [](QCheckBox* a, QCheckBox* b) { return a->geometry().top() < b->geometry().top(); });
            QStringList names;
            for (auto* box : column) names << box->text();
            QCOMPARE(names, (QStringList{"Acid", "Black", "Blink", "Blurred", "Clock", "Flying", "Lines", "Rain",
                                         "Splines"}));

            // Change some controls, then leave by Escape (as Cancel); a close
            // request is ignored.
            click(setup, IdSetupEnglish);
            click(setup, IdSetupMouseFocus);
            keys(setup, IdSetupWormCount, Qt::Key_Down, 3);
            QVERIFY(guitest::staysOpenOnClose(&setup));
            QVERIFY(setup.isVisible());
            QTest::keyClick(&setup, Qt::Key_Escape);
        });
        QCOMPARE(result, SetupDialog::Cancelled);
        QCOMPARE(differences(AppSettings, before), QStringList{});
        QVERIFY(!QFile::exists(SettingsFileName));
    }

    void setupInEnglishKeepsItsGermanLabels() {
        AppSettings.language = 1;
        SetupDialog setup(nullptr);
        runWith(setup, [&] {
            const std::map<int, QString> expected = {
                {IdSetupMinimizeAtStart, "&Symbolsize on start"}, {IdSetupListAtStart, "Liste beim Start"},
                {IdSetupListAtExit, "List at shutdown"},          {IdSetupLanguageBox, "Sprache / Language"},
                {IdSetupGerman, "&Deutsch"},                      {IdSetupSecondsBox, "Time update"},
                {IdSetupSecondsOff, "&off"},                      {IdSetupSaverBox, "Screen Saver"},
                {IdSetupWorms, "Worms:"},                         {IdSetupPuzzleSlow, "Langsam"},
                {IdSetupSwarmSpeedLabel, "Speed:"},               {IdSetupSwarmHuntedLabel, "Hunted:"},
                {IdSetupEyesLabel, "# eyes:"},                    {IdSetupBlockLabel1, "do not"},
                {IdSetupIdleUnit, "min"},                         {IdSetupPasswordButton, "Password"},
                {DidOk, "&Ok"},                                   {DidCancel, "&Cancel"},
            };
            QCOMPARE(setup.windowTitle(), QString("Quillo! - Setup"));
            for (const auto& [id, text] : expected) QCOMPARE(textOf(setup, id), text);
            QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidCancel)), Qt::LeftButton);
        });
    }

    // Each label, check box and radio button has room for its text.
    void everyLabelFits_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 0;
        QTest::newRow("English") << 1;
    }
    void everyLabelFits() {
        QFETCH(int, language);
        AppSettings.language = static_cast<std::uint16_t>(language);
        QStringList tooNarrow;
        for (const DialogTemplate* t : {&SetupDialogTemplate, &AboutDialogTemplate, &PasswordDialogTemplate}) {
            Dialog dialog(*t, nullptr);
            dialog.relabel(language);
            for (const ControlTemplate& c : t->controls) {
                QWidget* w = dialog.item(c.id);
                const QString text = textOf(dialog, c.id);
                // Buttons and group boxes: the text with a little room each
                // side (a style's minimum button width is no need); the others
                // as they size themselves.
                int need = w->sizeHint().width();
                if (qobject_cast<QPushButton*>(w) || qobject_cast<QGroupBox*>(w))
                    need = QFontMetrics(w->font()).horizontalAdvance(QString(text).remove('&')) + 12;
                else if (!qobject_cast<QSpinBox*>(w) && !qobject_cast<QComboBox*>(w) && text.isEmpty())
                    continue;
                if (need > w->width())
                    tooNarrow << QString("%1/%2 \"%3\" needs %4, has %5")
                                     .arg(t->id)
                                     .arg(c.id)
                                     .arg(text)
                                     .arg(need)
                                     .arg(w->width());
            }
        }
        QVERIFY2(tooNarrow.isEmpty(), qPrintable(tooNarrow.join("; ")));
    }

    // No control covers another; group boxes are frames behind them.
    void noControlsOverlap() {
        for (const DialogTemplate* t : {&SetupDialogTemplate, &AboutDialogTemplate, &PasswordDialogTemplate}) {
            Dialog dialog(*t, nullptr);
            QStringList overlapping;
            for (const ControlTemplate& a : t->controls) {
                for (const ControlTemplate& b : t->controls) {
                    if (a.id >= b.id || a.kind == ControlKind::GroupBox || b.kind == ControlKind::GroupBox) continue;
                    // Fields grown to their frame's height may touch by a pel or two.
                    const QRect common = dialog.item(a.id)->geometry() & dialog.item(b.id)->geometry();
                    if (common.width() > 2 && common.height() > 2)
                        overlapping << QString("%1/%2 and %3").arg(t->id).arg(a.id).arg(b.id);
                }
            }
            QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join("; ")));
        }
    }

    // --- setup: OK --------------------------------------------------------

    void okStoresEveryControlAndWritesTheFile() {
        AppSettings = knownSettings();
        AppSettings.passwordEnabled = 0;
        QVERIFY(setPassword(AppSettings, "alt"));  // off at OK: cleared
        Settings expected = knownSettings();
        SetupDialog setup(nullptr);
        const int result = runWith(setup, [&] {
            for (std::size_t i = 0; i < SaverAnimationCount; ++i) click(setup, SaverCheckBoxIds[i]);
            for (const FlagCase& f : Flags)
                if (f.id != IdSetupPasswordOn) click(setup, f.id);
            click(setup, IdSetupSecondsOn);
            click(setup, IdSetupEnglish);
            keys(setup, IdSetupIdleMinutes, Qt::Key_Down, 8);  // stops at 0
            keys(setup, IdSetupSwarmCount, Qt::Key_Up, 1);
            keys(setup, IdSetupWormCount, Qt::Key_PageUp, 6);  // stops at 300
            keys(setup, IdSetupEyesCount, Qt::Key_Up, 10);     // stops at 10
            keys(setup, IdSetupTorchSize, Qt::Key_Down, 10);   // stops at 5
            keys(setup, IdSetupSwarmSpeed, Qt::Key_Up, 1);
            keys(setup, IdSetupSwarmHunted, Qt::Key_Down, 1);
            keys(setup, IdSetupPartSize, Qt::Key_Down, 1);
            click(setup, IdSetupActivateFirst + 2);  // bottom left
            click(setup, IdSetupBlockFirst + 1);     // top right
            QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(result, SetupDialog::Stored);

        for (std::size_t i = 0; i < SaverAnimationCount; ++i) expected.saverEnabled[i] ^= 1u;
        for (const FlagCase& f : Flags)
            if (f.id != IdSetupPasswordOn) expected.*f.field ^= 1u;
        expected.clockInterval = 1;
        expected.language = 1;
        expected.saverIdleMinutes = 0;
        expected.swarmCount = 101;
        expected.wormCount = 300;
        expected.eyesCount = 10;
        expected.torchSize = 5;
        expected.swarmSpeed = 10;
        expected.swarmHunted = 4;
        expected.puzzlePartSize = 4;
        expected.activateCornerX = 0;
        expected.activateCornerY = 0;
        expected.blockCornerX = 1023;
        expected.blockCornerY = 767;

        const QByteArray file = settingsFile();
        QCOMPARE(file.size(), qsizetype(SettingsFileSize));
        QCOMPARE(differences(decoded(file), expected), QStringList{});
        QCOMPARE(differences(AppSettings, expected), QStringList{});
        QVERIFY(messages_.shown.isEmpty());
    }

    // Corners and radio groups with stored values the dialog has no button for.
    void okWithCornersAndUnknownValues_data() {
        QTest::addColumn<QList<int>>("stored");  // activate x, y, block x, y, clockInterval, language, part size
        QTest::addColumn<QList<int>>("tickedAtOpening");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QList<int>>("tickedAtReopening");
        const int a = IdSetupActivateFirst, b = IdSetupBlockFirst;
        QTest::newRow("both corners chosen alike: no block corner")
            << QList<int>{1023, 0, 0, 0, 1, 0, 0} << QList<int>{a + 3, b + 2} << QList<int>{a, b}
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a};
        QTest::newRow("initial settings: both bottom left, block corner goes")
            << QList<int>{0, 0, 0, 0, 1, 0, 0} << QList<int>{a + 2, b + 2} << QList<int>{}
            << QList<int>{0, 0, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a + 2};
        QTest::newRow("corners of another screen size stay")
            << QList<int>{1279, 1023, 1279, 0, 58, 1, 9} << QList<int>{} << QList<int>{}
            << QList<int>{1279, 1023, 1279, 0, 58, 1, 9} << QList<int>{};
        QTest::newRow("no block corner stays none")
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a} << QList<int>{}
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a};
        QTest::newRow("unknown interval, language and part size stay, the size as 0")
            << QList<int>{0, 767, 1023, 767, 30, 7, 12} << QList<int>{a, b + 1} << QList<int>{}
            << QList<int>{0, 767, 1023, 767, 30, 7, 0} << QList<int>{a, b + 1};
    }
    void okWithCornersAndUnknownValues() {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, tickedAtOpening);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, after);
        QFETCH(QList<int>, tickedAtReopening);
        AppSettings.activateCornerX = stored[0];
        AppSettings.activateCornerY = stored[1];
        AppSettings.blockCornerX = stored[2];
        AppSettings.blockCornerY = stored[3];
        AppSettings.clockInterval = static_cast<std::uint16_t>(stored[4]);
        AppSettings.language = static_cast<std::uint16_t>(stored[5]);
        AppSettings.puzzlePartSize = static_cast<std::uint16_t>(stored[6]);
        {
            SetupDialog setup(nullptr);
            runWith(setup, [&] {
                QCOMPARE(tickedCorners(setup, IdSetupActivateFirst) + tickedCorners(setup, IdSetupBlockFirst),
                         tickedAtOpening);
                const bool knownInterval = stored[4] == 1 || stored[4] == 58;
                QCOMPARE(setup.isChecked(IdSetupSecondsOn) || setup.isChecked(IdSetupSecondsOff), knownInterval);
                const bool knownLanguage = stored[5] == 0 || stored[5] == 1;
                QCOMPARE(setup.isChecked(IdSetupGerman) || setup.isChecked(IdSetupEnglish), knownLanguage);
                for (int id : clicks) click(setup, id);
                QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidOk)), Qt::LeftButton);
            });
        }
        const Settings file = decoded(settingsFile());
        const QList<int> stored2{file.activateCornerX, file.activateCornerY, file.blockCornerX, file.blockCornerY,
                                 file.clockInterval,   file.language,        file.puzzlePartSize};
        QCOMPARE(stored2, after);
        SetupDialog again(nullptr);
        runWith(again, [&] {
            QCOMPARE(tickedCorners(again, IdSetupActivateFirst) + tickedCorners(again, IdSetupBlockFirst),
                     tickedAtReopening);
            QTest::mouseClick(qobject_cast<QPushButton*>(again.item(DidCancel)), Qt::LeftButton);
        });
    }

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
        const QList<int> tickAndOk{IdSetupPasswordOn, DidOk};
        QTest::newRow("equal entries") << 0 << "" << tickAndOk << QStringList{"Geheim", "Geheim"}
                                       << QStringList{de1, de2} << 1 << "Geheim" << "" << true;
        QTest::newRow("different entries") << 0 << "" << tickAndOk << QStringList{"Geheim", "geheim"}
                                           << QStringList{de1, de2} << 0 << "" << "FEHLER|Passwörter stimmen nicht überein!|Cancel"
                                           << true;
        QTest::newRow("different entries, English")
            << 1 << "" << tickAndOk << QStringList{"Secret", "Secrets"} << QStringList{en1, en2} << 0 << ""
            << "ERROR|Passwords not identical!|Cancel" << true;
        QTest::newRow("empty first entry") << 0 << "" << tickAndOk << QStringList{""} << QStringList{de1} << 0
                                           << "" << "" << true;
        QTest::newRow("empty second entry") << 0 << "" << tickAndOk << QStringList{"Geheim", ""}
                                            << QStringList{de1, de2} << 0 << "" << "" << true;
        QTest::newRow("nineteen typed, the field takes eighteen")
            << 0 << "" << tickAndOk << QStringList{"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"}
            << QStringList{de1, de2} << 1 << "abcdefghijklmnopqr" << "" << true;
        QTest::newRow("stored password: OK asks nothing") << 0 << "alt" << QList<int>{DidOk} << QStringList{}
                                                           << QStringList{} << 1 << "alt" << "" << true;
        QTest::newRow("button then Cancel: in memory, not in the file")
            << 0 << "" << QList<int>{IdSetupPasswordButton, DidCancel} << QStringList{"neu", "neu"}
            << QStringList{de1, de2} << 1 << "neu" << "" << false;
        QTest::newRow("button replaces the stored password")
            << 0 << "alt" << QList<int>{IdSetupPasswordButton, DidOk} << QStringList{"neu", "neu"}
            << QStringList{de1, de2} << 1 << "neu" << "" << true;
        QTest::newRow("button, empty entry removes the stored password")
            << 0 << "alt" << QList<int>{IdSetupPasswordButton, DidCancel} << QStringList{""} << QStringList{de1}
            << 0 << "" << "" << false;
        QTest::newRow("password off at OK clears the stored one")
            << 0 << "alt" << QList<int>{IdSetupPasswordOn, DidOk} << QStringList{} << QStringList{} << 0 << ""
            << "" << true;
    }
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
        if (!storedBefore.isEmpty()) {
            AppSettings.passwordEnabled = 1;
            QVERIFY(setPassword(AppSettings, storedBefore.toStdString()));
        }
        PasswordTyper typer(typed);
        SetupDialog setup(nullptr);
        runWith(setup, [&] {
            for (int id : clicks) {
                click(setup, id);
                if (id == IdSetupPasswordButton)
                    QCOMPARE(setup.isChecked(IdSetupPasswordOn), enabledAfter == 1);
            }
        });
        QCOMPARE(typer.prompts, prompts);
        for (const QString& title : typer.titles) QCOMPARE(title, QString("Quillo! - Passwort"));
        for (int length : typer.shownLengths) QVERIFY(length <= 18);
        QCOMPARE(messages_.shown, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(static_cast<int>(AppSettings.passwordEnabled), enabledAfter);
        QCOMPARE(hasPassword(AppSettings), !passwordAfter.isEmpty());
        if (!passwordAfter.isEmpty()) QVERIFY(passwordMatches(AppSettings, passwordAfter.toStdString()));

        const QByteArray file = settingsFile();
        QCOMPARE(!file.isEmpty(), written);
        if (written) {
            QCOMPARE(decoded(file).passwordEnabled, AppSettings.passwordEnabled);
            QCOMPARE(decoded(file).password, AppSettings.password);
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
        PasswordDialogMode = static_cast<std::uint16_t>(mode);
        PasswordDialog dialog(nullptr);
        runWith(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QString("Quillo! - Passwort"));
            QCOMPARE(textOf(dialog, IdPasswordPrompt), prompt);
            QTest::keyClick(dialog.item(IdPasswordEntry), Qt::Key_Return);
        });
        QVERIFY(dialog.entry().empty());
    }

    void passwordEndsOnlyByOkAndLeavesNothingInTheField() {
        AppSettings.language = 1;
        PasswordDialog dialog(nullptr);
        auto* field = qobject_cast<QLineEdit*>(dialog.item(IdPasswordEntry));
        const int result = runWith(dialog, [&] {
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
            QApplication::processEvents();
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(result, 1);
        QCOMPARE(std::string(dialog.entry()), std::string("Zw\u00f6lf ZeichenSechs"));
        QCOMPARE(field->text(), QString());
        QVERIFY(!field->isUndoAvailable());
    }

    // --- about --------------------------------------------------------------

    void aboutDialog_data() {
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
        const int result = runWith(about, [&] {
            QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(frameX(&about), (1024 - frameWidth(&about)) / 2);
            QCOMPARE(frameY(&about), (768 - frameHeight(&about)) / 2);
            QCOMPARE(textOf(about, IdAboutVersion), QString("Quillo! V1.5"));
            QCOMPARE(textOf(about, IdAboutColourNote), note);
            QCOMPARE((QStringList{textOf(about, IdAboutHelpContents), textOf(about, IdAboutGettingStarted),
                                  textOf(about, IdAboutSetup), textOf(about, DidOk)}),
                     buttons);
            QTest::keyClick(&about, Qt::Key_Escape);
            QVERIFY(guitest::staysOpenOnClose(&about));
            QApplication::processEvents();
            QVERIFY(about.isVisible());
            // Every activation sets the texts in the language of the moment.
            AppSettings.language = static_cast<std::uint16_t>(1 - language);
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

    void aboutHelpButtons() {
        // Without help the buttons do nothing.
        {
            AboutDialog about(nullptr);
            runWith(about, [&] {
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(IdAboutGettingStarted)), Qt::LeftButton);
                QCOMPARE(helpViewer(), nullptr);
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(DidOk)), Qt::LeftButton);
            });
        }
        QVERIFY(openHelp(qEnvironmentVariable("QUILLO_SOURCE_DIR") + "/resources/Quillo!.hlp"));
        for (int language : {0, 1}) {
            AppSettings.language = static_cast<std::uint16_t>(language);
            AboutDialog about(nullptr);
            runWith(about, [&] {
                QTest::mouseClick(qobject_cast<QPushButton*>(about.item(IdAboutGettingStarted)), Qt::LeftButton);
                QCOMPARE(helpViewer()->currentPage(), language == 1 ? 20001 : 20000);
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
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(qobject_cast<QPushButton*>(window.item(IdMainDates))->text(), QString("&Dates"));
        window.dismiss(1);
    }

private:
    QTemporaryDir dir_;
    Recorder messages_;
};

QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
