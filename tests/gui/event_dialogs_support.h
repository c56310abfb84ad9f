// Shared by the window tests of the event list and the editor: the event and
// settings files of the working directory, recorded messages, and driving a
// modal dialog that the code under test opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/event_record.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/message.h"
#include "core/settings.h"
#include "platform/dialog.h"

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

inline Settings readSettingsFile() {
    QFile file(SettingsFileName);
    Settings s;
    if (!file.open(QIODevice::ReadOnly)) return s;
    const QByteArray bytes = file.readAll();
    decodeSettings(s, {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    return s;
}

inline EventRecord makeEvent(const char* cp850Text, int day, int month, int year, int hour = 0, int minute = 0) {
    EventRecord r;
    setRecordText(r, cp850Text);
    r.day = static_cast<std::uint16_t>(day);
    r.month = static_cast<std::uint16_t>(month);
    r.year = static_cast<std::uint16_t>(year);
    r.hour = static_cast<std::uint8_t>(hour);
    r.minute = static_cast<std::uint8_t>(minute);
    return r;
}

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

// Runs `dialog` modally with `act` once it is on the screen.
template <class T>
int runWith(T& dialog, std::function<void(T&)> act) {
    onModal<T>(std::move(act));
    return dialog.run();
}

inline void click(Dialog& d, int id) {
    auto* button = qobject_cast<QAbstractButton*>(d.item(id));
    if (button == nullptr) qFatal("no button %d", id);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `dialog` modally, lets `act` work it and presses OK if it is still open.
template <class T>
void runThenOk(T& dialog, const std::function<void(T&)>& act) {
    runWith<T>(dialog, [&](T& d) {
        act(d);
        if (d.isVisible()) click(d, DidOk);
    });
}

// Replaces what a spin button or an entry field holds by typing `text`.
inline void typeInto(Dialog& d, int id, const QString& text) {
    QWidget* w = d.item(id);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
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

// A key as the user presses it: to the widget with the keyboard focus.
inline void pressKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) qFatal("no widget has the keyboard focus");
    QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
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
