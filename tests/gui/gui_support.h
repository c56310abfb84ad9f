// What the window tests share: the event and settings files of the working
// directory, recorded messages, running a dialog modally or waiting for one
// that the code under test opens, and clicks and keys as the user gives them.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/due_check.h"
#include "core/event_record.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/message.h"
#include "core/settings.h"
#include "dialogs/calendar_dialog.h"
#include "dialogs/event_editor.h"
#include "dialogs/password_dialog.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/screen.h"
#include "tests/record_builder.h"

namespace quillo::guitest {

struct Shown {
    std::string text;  // "TITLE: text"
    MessageButton button;
};

// Records message boxes instead of showing them.
class Recorder : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton button) override {
        shown.push_back({title + ": " + text, button});
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Shown& s : shown) out.push_back(s.text);
        return out;
    }
    std::vector<Shown> shown;
};

// Records message boxes as lines "TITLE|text|Ok" (or "|Cancel").
class LineRecorder : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton button) override {
        shown << QString::fromStdString(title + "|" + text + (button == MessageButton::Cancel ? "|Cancel" : "|Ok"));
    }
    QStringList shown;
};

// Each test starts in the temporary directory with none of the program's
// files and the shared state as the program has it before it reads anything.
inline void startAfresh(const QString& dir) {
    QDir::setCurrent(dir);
    // The last minute checked lives here, not in the user's state folder.
    qputenv("XDG_STATE_HOME", (dir + "/state").toLocal8Bit());
    QDir(dir + "/state").removeRecursively();
    QFile::remove(EventFileName);
    QFile::remove(SettingsFileName);
    QFile::remove(TempFileName);
    AppSettings = Settings{};
    EventTable.clear();
    CurrentEvent = EventRecord{};
    CurrentIndex = 0;
    PurgePending = 0;
    SharedText[0] = '\0';
    CalendarOpen = 0;
    NewEventDatePreset = 0;
}

// The start of a test of the event windows: afresh in `dir`, "now" read
// from `clock`, messages recorded by `messages`, the screen as it is.
inline void startWindowTest(const QString& dir, std::function<ClockReading()> clock, Recorder& messages) {
    startAfresh(dir);
    setClock(std::move(clock));
    setMessagePort(&messages);
    messages.shown.clear();
    readScreenFacts();
}

// The tests of the setup, password and about dialogs start in `dir`
// without the program's files, with the initial settings, a 1024 x 768
// screen of more than 256 colours, the password dialog set to unlock and
// messages recorded by `messages`; they end without the help viewer.
inline void startSetupAfresh(const QString& dir, LineRecorder& messages) {
    QDir::setCurrent(dir);
    QFile::remove(SettingsFileName);
    QFile::remove(EventFileName);
    AppSettings = Settings{};
    ScreenWidth = 1024;
    ScreenHeight = 768;
    DeepColour = 1;
    PasswordDialogMode = PasswordModeUnlock;
    setMessagePort(&messages);
    messages.shown.clear();
}

inline void endSetupTest() {
    setMessagePort(nullptr);
    closeHelp();
}

inline QByteArray bytesOf(const std::vector<EventRecord>& records) {
    QByteArray bytes;
    for (const EventRecord& r : records) {
        const RecordBytes b = encodeRecord(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
    return bytes;
}

inline void writeEvents(const std::vector<EventRecord>& records) {
    QFile file(EventFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the event file");
    file.write(bytesOf(records));
}

inline QByteArray eventFileBytes() {
    QFile file(EventFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::vector<EventRecord> readEvents() {
    const QByteArray bytes = eventFileBytes();
    std::vector<EventRecord> out;
    for (qsizetype at = 0; at + static_cast<qsizetype>(RecordSize) <= bytes.size(); at += RecordSize)
        out.push_back(decodeRecord(reinterpret_cast<const std::uint8_t*>(bytes.constData() + at)));
    return out;
}

inline void writeSettingsFile(const Settings& s) {
    QFile file(SettingsFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the settings file");
    const auto bytes = encodeSettings(s);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray settingsFile() {
    QFile file(SettingsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings that the bytes of a settings file hold.
inline Settings decoded(const QByteArray& bytes) {
    Settings s;
    decodeSettings(s, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    return s;
}

inline Settings readSettingsFile() {
    QFile file(SettingsFileName);
    if (!file.open(QIODevice::ReadOnly)) return Settings{};
    return decoded(file.readAll());
}

inline EventRecord makeEvent(const char* cp850Text, int day, int month, int year, int hour = 0, int minute = 0) {
    return test::oneTime(cp850Text, day, month, year, hour, minute);
}

inline EventRecord yearlyOn(const char* cp850Text, int day, int month, int hour, int minute) {
    EventRecord r = makeEvent(cp850Text, day, month, 0, hour, minute);
    r.everyYear = 1;
    return r;
}

inline EventRecord monthlyOn(const char* cp850Text, int day, int hour, int minute) {
    EventRecord r = makeEvent(cp850Text, day, 0, 0, hour, minute);
    r.everyMonth = 1;
    return r;
}

inline EventRecord marked(EventRecord r) {
    r.deleted = 1;
    return r;
}

inline EventRecord wholeDay(EventRecord r) {
    r.wholeDay = 1;
    r.hour = r.minute = 0;
    return r;
}

// Answers every alert of the due check as `answer` says: 1 deletes; a
// `change` is what the alert's Move/edit does to the table before it closes.
class AnsweringPresenter : public AlertPresenter {
public:
    AnsweringPresenter(int answer, std::function<void(EventRecord&)> change)
        : answer_(answer), change_(std::move(change)) {}
    int presentAlert(const AlertInfo& info) override {
        if (change_) change_(EventTable[static_cast<std::size_t>(info.index)]);
        return answer_;
    }
    void launchProgram(const std::string&) override {}
    void beepSweep() override {}

private:
    int answer_;
    std::function<void(EventRecord&)> change_;
};

// The polls of onModal that have not found their dialog yet.
inline std::vector<QPointer<QTimer>>& pendingPolls() {
    static std::vector<QPointer<QTimer>> polls;
    return polls;
}

// Drops the polls still waiting, so none outlives its test.
inline void cancelPendingPolls() {
    for (QPointer<QTimer>& poll : pendingPolls()) delete poll.data();
    pendingPolls().clear();
}

// The end of a test of the event windows.
inline void endWindowTest() {
    cancelPendingPolls();
    setMessagePort(nullptr);
}

// Runs `act` on the next dialog of type T that is the active modal window.
// Whatever `act` leaves open (a failed check returns early) is closed, so a
// failing test does not hang.
template <class T>
void onModal(std::function<void(T&)> act) {
    auto* poll = new QTimer;
    pendingPolls().emplace_back(poll);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QPointer<T> guard(dialog);
        act(*dialog);
        if (guard && guard->isVisible() && QTest::currentTestFailed()) guard->dismiss(0);
    });
    poll->start();
}

// Calls `act` with the dialog, or without it where it takes nothing.
template <class T, class Act>
void actOn(T& dialog, Act& act) {
    if constexpr (std::is_invocable_v<Act&, T&>)
        act(dialog);
    else
        act();
}

// Runs `dialog` modally with `act` once it is the active modal window;
// `act` ends it.
template <class T, class Act>
int runWith(T& dialog, Act act) {
    onModal<T>([act](T& d) mutable { actOn(d, act); });
    return dialog.run();
}

// Runs `dialog` modally with `act` at the first turn of its loop: shown,
// but before the events that follow its showing (the window system's frame
// among them) have come in. Whatever `act` leaves open after a failed check
// is closed.
template <class T, class Act>
int runAtFirstTurn(T& dialog, Act act) {
    QTimer::singleShot(0, &dialog, [&dialog, act]() mutable {
        actOn(dialog, act);
        if (dialog.isVisible() && QTest::currentTestFailed()) dialog.dismiss(0);
    });
    return dialog.run();
}

// The text a static, button or group box shows.
inline QString textOf(const Dialog& d, int id) {
    if (auto* label = qobject_cast<QLabel*>(d.item(id))) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(d.item(id))) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(d.item(id))) return group->title();
    return {};
}

// What the dialog's code reads as the control's text.
inline QString labelOf(const Dialog& d, int id) { return d.itemText(id); }

// A click where the user clicks: on the indicator of a check box or radio
// button (most corner buttons have no text), in the middle of a push button.
inline void click(const Dialog& d, int id) {
    auto* button = qobject_cast<QAbstractButton*>(d.item(id));
    QVERIFY2(button != nullptr, qPrintable(QString("no button %1").arg(id)));
    QPoint at = button->rect().center();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        at = button->style()
                 ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                                  button)
                 .center();
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Runs `dialog` modally with `act` at the first turn of its loop and ends
// it with `result` if it is still open afterwards.
template <class T, class Act>
int runThenEnd(T& dialog, Act act, int result = -1) {
    return runAtFirstTurn(dialog, [&](T& d) {
        actOn(d, act);
        if (d.isVisible()) d.dismiss(result);
    });
}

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

// Runs `dialog` modally, lets `act` work it and presses OK if it is still open.
template <class T, class Act>
void runThenOk(T& dialog, Act act) {
    runWith(dialog, [&](T& d) {
        actOn(d, act);
        if (d.isVisible()) click(d, DidOk);
    });
}

// What a test does to an editor's controls.
using Drive = std::function<void(EventEditDialog&)>;

// Opens the editor in `mode`, lets `drive` work the controls and presses OK
// (which `drive` may have done itself). Gives whether the editor closed.
inline bool editAndOk(EditMode mode, const Drive& drive) {
    EventEditDialog editor(mode, nullptr);
    bool closed = true;
    runWith<EventEditDialog>(editor, [&](EventEditDialog& d) {
        drive(d);
        if (d.isVisible()) click(d, DidOk);
        closed = !d.isVisible();
        if (!closed) click(d, DidCancel);
    });
    return closed;
}

// A double-click as the window system delivers it: press, release, press
// reported as a double-click, release.
inline void doubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Centre of cell (row, column), counted from 1, of a grid widget.
inline QPoint cellCentre(const QWidget* grid, int rows, int columns, int row, int column) {
    return QPoint((2 * column - 1) * grid->width() / (2 * columns), (2 * row - 1) * grid->height() / (2 * rows));
}

// The lines of list box `list`.
inline QStringList linesOf(const Dialog& d, int list) {
    QStringList lines;
    for (int i = 0; i < d.listCount(list); ++i) lines << d.listItemText(list, i);
    return lines;
}

inline QAbstractItemView* listView(const Dialog& d, int list) {
    return qobject_cast<QAbstractItemView*>(d.item(list));
}

inline QPoint lineCentre(const Dialog& d, int list, int index) {
    QAbstractItemView* view = listView(d, list);
    return view->visualRect(view->model()->index(index, 0)).center();
}

inline void clickLine(const Dialog& d, int list, int index) {
    QTest::mouseClick(listView(d, list)->viewport(), Qt::LeftButton, {}, lineCentre(d, list, index));
}

inline void doubleClickLine(const Dialog& d, int list, int index) {
    QWidget* viewport = listView(d, list)->viewport();
    const QPoint at = lineCentre(d, list, index);
    // The view takes a double click only on the line its last press was on.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// Types `text` into `w` key by key, letters beyond ASCII included.
inline void typeKeys(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        // A key of another keyboard: QTest names keys by ASCII only.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Replaces what a spin button or an entry field holds by typing `text`.
inline void typeInto(Dialog& d, int id, const QString& text) {
    QWidget* w = d.item(id);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    typeKeys(w, text);
}

// A key as the user presses it: to the widget with the keyboard focus, or
// to `fallback` where none has it. Enter is the keypad's.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* fallback = nullptr) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = fallback;
    if (target == nullptr) qFatal("no widget has the keyboard focus");
    if (key == Qt::Key_Enter) modifiers |= Qt::KeypadModifier;
    QTest::keyClick(target, key, modifiers);
}

// Presses Tab until control `id` of the active dialog `d` has the focus.
// Gives whether it got there.
inline bool tabTo(Dialog& d, int id) {
    if (!QTest::qWaitForWindowActive(&d)) return false;
    for (int i = 0; i < 100; ++i) {
        if (QApplication::focusWidget() == d.item(id)) return true;
        pressKey(Qt::Key_Tab);
    }
    return false;
}

// The title bar's close button or Alt+F4: the window system's close event.
// Gives whether the window let itself be closed.
inline bool closeFromWindowManager(QWidget* w) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(w->windowHandle(), &close);
    return close.isAccepted();
}

// Closes `w` as the window manager does and gives whether it is still on
// the screen afterwards (a dialog that ignores the request).
inline bool staysOpenOnClose(QWidget* w) {
    const bool accepted = closeFromWindowManager(w);
    QApplication::processEvents();
    return !accepted && w->isVisible();
}

}  // namespace quillo::guitest
