// The setup dialog, driven offscreen by clicks and keys: what it shows on
// opening, that Cancel keeps the settings, and what OK stores, read back
// from the file.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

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
#include "saver/animation.h"
#include "saver/saver_state.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using guitest::click;
using guitest::decoded;
using guitest::LineRecorder;
using guitest::runThenEnd;
using guitest::settingsFile;
using guitest::textOf;

namespace {

// Each press is a key event of its own, so a field steps once per press and stops at its limit;
// presses beyond it change nothing. Callers use this to go past the ends on purpose.
void keys(const Dialog& d, int id, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(d.item(id), key);
}

// Null when the id has no control or one of another kind, so callers check the pointer before they
// use it.
QSpinBox* spin(const Dialog& d, int id) { return qobject_cast<QSpinBox*>(d.item(id)); }

// The four radio buttons of a corner that are ticked.
QList<int> tickedCorners(const Dialog& d, int first) {
    // The buttons of a corner group have consecutive ids from `first`: top left, top right, bottom
    // left, bottom right. The result holds ids, not offsets, and is empty when the stored point
    // matches no button.
    QList<int> ticked;
    for (int i = 0; i < CornerCount; ++i)
        if (d.isChecked(first + i)) ticked << first + i;
    return ticked;
}

// The names of the fields in which `a` and `b` differ.
QStringList differences(const Settings& a, const Settings& b) {
    // Comparing field by field lets a failing test name what changed. A field added to Settings
    // needs a line here too, or a change to it goes unnoticed.
    QStringList out;
    // Takes a pointer to a member of whatever type the field has; the type needs only an ==
    // operator.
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
    // The array is compared slot by slot so that the output names the flag, as in
    // "saverEnabled[4]". The index is zero-based: animation 5 is slot 4.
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
    // The two window positions get unusual values so that an OK which reset them instead of
    // passing them through would show up in differences().
    s.mainWindowPos.x = 17;
    s.dayWindowPos.y = 33;
    // Even slots are on, which means odd animation numbers: slot 0 is animation 1, on; slot 1 is
    // animation 2, off. Slots from 14 up are all on, so slot 15 is 1 although it is odd. The
    // opening test relies on this pattern.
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
    // 58 is the value behind the "off" button for seconds; 1 is the one behind "on".
    s.clockInterval = 58;
    s.language = 0;
    s.saverIdleMinutes = 7;
    s.swarmCount = 100;
    s.wormCount = 250;
    s.eyesCount = 4;
    s.torchSize = 12;
    s.swarmSpeed = 9;
    s.swarmHunted = 5;
    // A position in the drop-down list, not a size: entry 3 of "Random", "4", "8", "16" is 16.
    s.puzzlePartSize = 3;
    s.activateCornerX = 1023;  // top right
    // y counts upwards from the bottom edge, so on a screen 768 high the top row is 768 - 1 = 767
    // and 0 is the bottom.
    s.activateCornerY = 767;
    s.blockCornerX = 0;  // bottom left
    s.blockCornerY = 0;
    return s;
}

// The setup dialog as it is to be once the program has all fourteen
// animations: nine in the column.
const DialogTemplate& fullSetupTemplate() {
    // Pairs of animation number and label, in alphabetical order. The five numbers left out (5, 6,
    // 7, 9 and 10) belong to animations with options of their own, which makes 9 + 5 = 14.
    static const SaverColumnBox column[] = {{11, "Acid"},   {1, "Black"},  {4, "Blink"},
                                            {13, "Blurred"}, {14, "Clock"}, {2, "Flying"},
                                            {3, "Lines"},    {8, "Rain"},   {12, "Splines"}};
    // The predicate says yes to every number, so the layout does not depend on which animations
    // the program has now. All three objects are static, so the returned reference stays valid for
    // the whole run.
    static const std::vector<ControlTemplate> controls = setupDialogControls(column, [](int) { return true; });
    static const DialogTemplate templ = setupDialogFrame(controls);
    return templ;
}

// Ties a check box to its flag through a pointer to member, so one loop can compare, click or flip
// them all.
struct FlagCase {
    int id;
    std::uint32_t Settings::*field;
};
// The opening test goes through the whole table. The OK test leaves out IdSetupPasswordOn both
// when clicking and when working out what to expect, so those two loops must skip the same entry.
const FlagCase Flags[] = {
    {IdSetupMinimizeAtStart, &Settings::minimizeAtStart}, {IdSetupAlwaysOnTop, &Settings::alwaysOnTop},
    {IdSetupMouseFocus, &Settings::mouseFocus},           {IdSetupListAtStart, &Settings::listAtStart},
    {IdSetupListAtExit, &Settings::listAtExit},           {IdSetupWormThick, &Settings::wormThickLines},
    {IdSetupSwarmThick, &Settings::swarmThickLines},      {IdSetupSwarmColour, &Settings::swarmColorChange},
    {IdSetupPuzzleSlow, &Settings::puzzleSlow},           {IdSetupPasswordOn, &Settings::passwordEnabled},
    {IdSetupActivateOn, &Settings::activateCornerOn},     {IdSetupBlockOn, &Settings::blockCornerOn},
};

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and does so
// again for each data row. The tests put values into the global AppSettings, open a SetupDialog on
// them, act on it inside runThenEnd, and then compare AppSettings and the settings file with what
// they expect. AppSettings must be filled before the dialog is constructed.
class SetupDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { readScreenFacts(); }

    void init() {
        // When a check fails in init(), Qt Test does not run the test function, so no test goes on
        // without its directory.
        QVERIFY(dir_.isValid());
        guitest::startSetupAfresh(dir_.path(), messages_);
    }
    void cleanup() { guitest::endSetupTest(); }

    // --- setup: opening and Cancel -----------------------------------------

    void setupShowsTheSettingsAndCancelKeepsThem() {
        AppSettings = knownSettings();
        // A copy taken before the dialog exists; it serves both as the expected display and as the
        // state Cancel must leave.
        const Settings before = AppSettings;
        SetupDialog setup(nullptr);
        // A failing QVERIFY or QCOMPARE in the lambda returns from the lambda only, not from the
        // test function. The remaining steps in it are then skipped, including the key or click
        // meant to end the dialog.
        const int result = runThenEnd(setup, [&] {
            QCOMPARE(setup.windowTitle(), QString("Quillo! - Konfiguration"));
            QVERIFY(!(setup.windowFlags() & Qt::WindowCloseButtonHint));
            // Centred, with the odd pel dropped by the integer division: a frame 601 wide would
            // start at (1024 - 601) / 2 = 211.
            QCOMPARE(frameX(&setup), (1024 - frameWidth(&setup)) / 2);
            // Each animation the program has has its check box; one it lacks
            // none, or a disabled one beside its options, showing its flag.
            for (int number = 1; number <= SaverCount; ++number) {
                // Animation numbers start at 1, the id table at 0.
                const int id = SaverCheckBoxIds[static_cast<std::size_t>(number - 1)];
                const QByteArray shows = QByteArray::number(number);
                // An id without a control must count as not enabled, so this one comparison covers
                // both a missing and a disabled check box.
                QVERIFY2(setup.isItemEnabled(id) == (findAnimation(number) != nullptr), shows);
                // Odd numbers are on, as knownSettings() set them. The null test comes first
                // because an animation the program lacks may have no check box at all.
                if (setup.item(id) != nullptr) QVERIFY2(setup.isChecked(id) == (number % 2 == 1), shows);
            }
            for (const FlagCase& f : Flags)
                QVERIFY2(setup.isChecked(f.id) == (before.*f.field == 1), qPrintable(QString::number(f.id)));
            QVERIFY(setup.isChecked(IdSetupSecondsOff));
            QVERIFY(!setup.isChecked(IdSetupSecondsOn));
            QVERIFY(setup.isChecked(IdSetupGerman));
            QVERIFY(!setup.isChecked(IdSetupEnglish));
            // The corner is ticked although activateCornerOn is 0: the choice of corner shows
            // independently of its on/off flag. The point (1023, 767) is the second button, (0, 0)
            // the third.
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
                // The fields change by arrow and page keys only, as the OK test does it; a typed
                // digit must leave the value alone.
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
            // The column is found by position, not by id: a check box belongs to it when its whole
            // rectangle lies within the frame's. Geometry is relative to the parent, so this needs
            // both to have the same parent.
            std::vector<QCheckBox*> column;
            for (auto* box : setup.findChildren<QCheckBox*>())
                if (saverBox.contains(box->geometry())) column.push_back(box);
            // findChildren() does not promise an order by position, and the name list, the first
            // row and the row spacing below all need one.
            std::sort(column.begin(), column.end(),
                      [](QCheckBox* a, QCheckBox* b) { return a->geometry().top() < b->geometry().top(); });
            // Those of the program's animations that read no settings,
            // alphabetically, ten units apart from the height of the first
            // option's check box.
            QStringList names, expectedNames;
            for (auto* box : column) names << box->text();
            // Animations that do read settings stand beside their options instead, so they are not
            // expected in the column.
            for (const AnimationEntry* entry : registeredAnimations())
                if (entry->settings.empty()) expectedNames << entry->label;
            std::sort(expectedNames.begin(), expectedNames.end());
            QCOMPARE(names, expectedNames);
            // Besides naming four animations that must be there, this guarantees at least four
            // entries, which makes front(), column[0] and column[1] below valid.
            for (const char* name : {"Black", "Blink", "Flying", "Lines"}) QVERIFY2(names.contains(name), name);
            QCOMPARE(column.front()->geometry().top(), setup.item(IdSetupWorms)->geometry().top());
            const int rowHeight = column[1]->geometry().top() - column[0]->geometry().top();
            QVERIFY(rowHeight > 0);
            // Template units are scaled to pels, so rounding may make rows differ by one. Tops of
            // 0, 17 and 33 give gaps of 17 and 16 and pass. Each gap is compared with the first
            // one, so roundings do not add up.
            for (std::size_t i = 1; i < column.size(); ++i)
                QVERIFY(std::abs(column[i]->geometry().top() - column[i - 1]->geometry().top() - rowHeight) <= 1);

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
        // Cancel must not write at all, not even a file with unchanged values.
        QVERIFY(!QFile::exists(SettingsFileName));
    }

    void setupInEnglishKeepsItsGermanLabels() {
        AppSettings.language = 1;
        SetupDialog setup(nullptr);
        runThenEnd(setup, [&] {
            // Some labels are the same in both languages, such as "Liste beim Start" and
            // "Langsam", and must stay German here. The & marks the access key in Qt's notation;
            // the expected texts include it.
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
        // Misfits are collected over all dialogs and reported together, so one run names every
        // label that is too narrow.
        QStringList tooNarrow;
        for (const DialogTemplate* t :
             {&setupDialogTemplate(), &fullSetupTemplate(), &AboutDialogTemplate, &PasswordDialogTemplate}) {
            // The plain Dialog is built from the template and never run: its geometry is enough,
            // and no settings are involved.
            Dialog dialog(*t, nullptr);
            // The text must be in the language under test before it is measured.
            dialog.relabel(language);
            for (const ControlTemplate& c : t->controls) {
                QWidget* w = dialog.item(c.id);
                const QString text = textOf(dialog, c.id);
                // Buttons and group boxes: the text with a little room each
                // side (a style's minimum button width is no need); the others
                // as they size themselves.
                int need = w->sizeHint().width();
                // The & is not drawn, so it is taken out before measuring. The 12 pels are 6 on
                // each side: a text 50 wide needs 62. Spin fields and drop-downs keep their size
                // hint even without text, while other controls without text are passed over.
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
        for (const DialogTemplate* t :
             {&setupDialogTemplate(), &fullSetupTemplate(), &AboutDialogTemplate, &PasswordDialogTemplate}) {
            Dialog dialog(*t, nullptr);
            QStringList overlapping;
            for (const ControlTemplate& a : t->controls) {
                for (const ControlTemplate& b : t->controls) {
                    // Taking only a.id < b.id leaves out a control paired with itself and looks at
                    // each pair once: 3 with 5, but not 5 with 3. This relies on ids being
                    // distinct within a template.
                    if (a.id >= b.id || a.kind == ControlKind::GroupBox || b.kind == ControlKind::GroupBox) continue;
                    // Fields grown to their frame's height may touch by a pel or two.
                    const QRect common = dialog.item(a.id)->geometry() & dialog.item(b.id)->geometry();
                    // Both measures must exceed 2: a common strip 40 wide and 2 high passes, a
                    // patch of 3 x 3 is reported. Controls that do not meet have an empty common
                    // rectangle and pass.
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
        // Made afresh, so it has no password: if OK kept "alt", the comparisons at the end would
        // name the password field.
        Settings expected = knownSettings();
        SetupDialog setup(nullptr);
        const int result = runThenEnd(setup, [&] {
            // Each click flips a check box, and the ^= 1u below flips the expected flag to match.
            // A box is enabled exactly when the program has the animation, so both loops cover the
            // same slots.
            for (int id : SaverCheckBoxIds)
                if (setup.isItemEnabled(id)) click(setup, id);
            for (const FlagCase& f : Flags)
                if (f.id != IdSetupPasswordOn) click(setup, f.id);
            click(setup, IdSetupSecondsOn);
            click(setup, IdSetupEnglish);
            keys(setup, IdSetupIdleMinutes, Qt::Key_Down, 8);  // stops at 0
            keys(setup, IdSetupSwarmCount, Qt::Key_Up, 1);
            // A page key moves a spin box by ten steps: 250 + 6 * 10 would be 310, hence the stop
            // at 300.
            keys(setup, IdSetupWormCount, Qt::Key_PageUp, 6);  // stops at 300
            keys(setup, IdSetupEyesCount, Qt::Key_Up, 10);     // stops at 10
            keys(setup, IdSetupTorchSize, Qt::Key_Down, 10);   // stops at 5
            keys(setup, IdSetupSwarmSpeed, Qt::Key_Up, 1);
            keys(setup, IdSetupSwarmHunted, Qt::Key_Down, 1);
            keys(setup, IdSetupPartSize, Qt::Key_Down, 1);
            // The two corners swap places. Between these clicks both stand at bottom left, which
            // must not cost the block corner: only the choice at OK counts.
            click(setup, IdSetupActivateFirst + 2);  // bottom left
            click(setup, IdSetupBlockFirst + 1);     // top right
            QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidOk)), Qt::LeftButton);
        });
        QCOMPARE(result, SetupDialog::Stored);

        for (int number = 1; number <= SaverCount; ++number)
            if (findAnimation(number) != nullptr) expected.saverEnabled[static_cast<std::size_t>(number - 1)] ^= 1u;
        // Flipping the same table entries that were clicked keeps the expectation in step when a
        // flag is added to the table.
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
        // One entry further down the list, from "16" to "32".
        expected.puzzlePartSize = 4;
        expected.activateCornerX = 0;
        expected.activateCornerY = 0;
        expected.blockCornerX = 1023;
        expected.blockCornerY = 767;

        const QByteArray file = settingsFile();
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(file.size(), qsizetype(SettingsFileSize));
        // The file and the settings in memory are checked separately, since OK has to update both.
        // Fields the dialog does not show, such as the window positions, must come through
        // unchanged.
        QCOMPARE(differences(decoded(file), expected), QStringList{});
        QCOMPARE(differences(AppSettings, expected), QStringList{});
        QVERIFY(messages_.shown.isEmpty());
    }

    // An animation the program lacks: its flag stays as stored, whatever it
    // is, while the others are stored from their check boxes.
    void okKeepsTheFlagOfAnAnimationTheProgramLacks_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("flag");
        QTest::newRow("one of the column (Rain)") << 8 << 1;
        // A check box yields 0 or 1, so a 2 can survive only if OK leaves the slot alone.
        QTest::newRow("one beside its options (Worms), with a flag no check box stores") << 5 << 2;
    }
    void okKeepsTheFlagOfAnAnimationTheProgramLacks() {
        QFETCH(int, number);
        QFETCH(int, flag);
        // Skips this row only; the other row still runs.
        if (findAnimation(number) != nullptr) QSKIP("the program has this animation");
        const std::size_t slot = static_cast<std::size_t>(number - 1);
        // With all the others at 1, a click clears each, so a flag that was stored can be told
        // from one that was kept.
        AppSettings.saverEnabled.fill(1);
        AppSettings.saverEnabled[slot] = static_cast<std::uint32_t>(flag);
        SetupDialog setup(nullptr);
        runThenEnd(setup, [&] {
            // Unlike the test before, this clicks disabled check boxes as well; the flag must hold
            // even then.
            for (int id : SaverCheckBoxIds)
                if (setup.item(id) != nullptr) click(setup, id);
            QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidOk)), Qt::LeftButton);
        });
        for (const Settings& s : {AppSettings, decoded(settingsFile())}) {
            QCOMPARE(s.saverEnabled[slot], static_cast<std::uint32_t>(flag));
            QCOMPARE(s.saverEnabled[0], 0u);  // Black's check box was cleared
        }
    }

    // Corners and radio groups with stored values the dialog has no button for.
    void okWithCornersAndUnknownValues_data() {
        QTest::addColumn<QList<int>>("stored");  // activate x, y, block x, y, clockInterval, language, part size
        QTest::addColumn<QList<int>>("tickedAtOpening");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QList<int>>("tickedAtReopening");
        const int a = IdSetupActivateFirst, b = IdSetupBlockFirst;
        // Opens with bottom right (1023, 0) and bottom left (0, 0), then top left is clicked in
        // both groups. The activate corner is stored as (0, 767), while the block corner becomes
        // NoCorner, so only `a` is ticked on reopening.
        QTest::newRow("both corners chosen alike: no block corner")
            << QList<int>{1023, 0, 0, 0, 1, 0, 0} << QList<int>{a + 3, b + 2} << QList<int>{a, b}
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a};
        QTest::newRow("initial settings: both bottom left, block corner goes")
            << QList<int>{0, 0, 0, 0, 1, 0, 0} << QList<int>{a + 2, b + 2} << QList<int>{}
            << QList<int>{0, 0, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a + 2};
        // No button stands for x = 1279 on a screen 1024 wide, so nothing is ticked and OK has to
        // leave the points alone. Part size 9 is the last of the ten entries, so it is kept.
        QTest::newRow("corners of another screen size stay")
            << QList<int>{1279, 1023, 1279, 0, 58, 1, 9} << QList<int>{} << QList<int>{}
            << QList<int>{1279, 1023, 1279, 0, 58, 1, 9} << QList<int>{};
        QTest::newRow("no block corner stays none")
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a} << QList<int>{}
            << QList<int>{0, 767, NoCorner, NoCorner, 1, 0, 0} << QList<int>{a};
        // Neither 30 nor 7 has a radio button, and with none ticked the stored value stays. Part
        // size 12 lies past the last entry, 9, and comes back as 0, "Random".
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
            // The inner block destroys this dialog before the second one is opened on the stored
            // result.
            SetupDialog setup(nullptr);
            runThenEnd(setup, [&] {
                // The activate group comes first in the joined list, and the data rows list their
                // ids in that order.
                QCOMPARE(tickedCorners(setup, IdSetupActivateFirst) + tickedCorners(setup, IdSetupBlockFirst),
                         tickedAtOpening);
                const bool knownInterval = stored[4] == 1 || stored[4] == 58;
                // For an unknown value neither button may be ticked; a default tick would make OK
                // overwrite it.
                QCOMPARE(setup.isChecked(IdSetupSecondsOn) || setup.isChecked(IdSetupSecondsOff), knownInterval);
                const bool knownLanguage = stored[5] == 0 || stored[5] == 1;
                QCOMPARE(setup.isChecked(IdSetupGerman) || setup.isChecked(IdSetupEnglish), knownLanguage);
                for (int id : clicks) click(setup, id);
                QTest::mouseClick(qobject_cast<QPushButton*>(setup.item(DidOk)), Qt::LeftButton);
            });
        }
        const Settings file = decoded(settingsFile());
        // Same order as the "stored" column, so one comparison covers all seven values.
        const QList<int> stored2{file.activateCornerX, file.activateCornerY, file.blockCornerX, file.blockCornerY,
                                 file.clockInterval,   file.language,        file.puzzlePartSize};
        QCOMPARE(stored2, after);
        SetupDialog again(nullptr);
        runThenEnd(again, [&] {
            // Reopening shows that what OK stored is also read back: a dropped block corner leaves
            // its group without a tick.
            QCOMPARE(tickedCorners(again, IdSetupActivateFirst) + tickedCorners(again, IdSetupBlockFirst),
                     tickedAtReopening);
            QTest::mouseClick(qobject_cast<QPushButton*>(again.item(DidCancel)), Qt::LeftButton);
        });
    }

private:
    // One directory for all tests of the run; QTemporaryDir deletes it when the test object goes.
    QTemporaryDir dir_;
    LineRecorder messages_;
};

// Supplies main() with a QApplication, which the widgets need. As the Q_OBJECT class is defined in
// a .cpp file, the moc output has to be included after it.
QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
