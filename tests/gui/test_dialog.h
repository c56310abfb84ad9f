// The dialog of the dialog layer's own tests: a template with a control of
// every kind, and a dialog that writes down what its handlers are given.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "platform/dialog.h"

namespace quillo::dialogtest {

enum : int {
    IdCount = 10,
    IdMiddle = 11,
    IdNew = 22,
    IdSound = 30,
    IdGerman = 40,
    IdEnglish = 41,
    IdOff = 42,
    IdOn = 43,
    IdWorms = 50,
    IdYear = 51,
    IdText = 60,
    IdSecret = 61,
    IdList = 70,
    IdGrid = 80,
    IdParts = 90,
    IdLanguageBox = 95,
};

// {id, kind, x, y, cx, cy, German, English, style}; the dialog is 200 x 120.
inline const ControlTemplate Controls[] = {
    {IdCount, ControlKind::StaticLeft, 4, 104, 40, 8, "Anzahl:", "Number:"},
    {IdMiddle, ControlKind::StaticCentreBoth, 4, 94, 40, 8, "Mitte", nullptr},
    {IdLanguageBox, ControlKind::GroupBox, 100, 96, 96, 22, "Sprache / Language", nullptr},
    {IdGerman, ControlKind::RadioButton, 104, 99, 44, 10, "~Deutsch", nullptr, Group},
    {IdEnglish, ControlKind::RadioButton, 150, 99, 44, 10, "~English", nullptr},
    {IdOff, ControlKind::RadioButton, 104, 84, 44, 10, "~Aus", "~off", Group},
    {IdOn, ControlKind::RadioButton, 150, 84, 44, 10, "A~n", "o~n"},
    {IdSound, ControlKind::CheckBox, 4, 80, 60, 10, "~Ton", "~Sound"},
    {IdWorms, ControlKind::SpinButton, 4, 64, 30, 12, nullptr, nullptr, ReadOnly},
    {IdYear, ControlKind::SpinButton, 40, 64, 40, 12, nullptr, nullptr},
    {IdParts, ControlKind::DropDown, 100, 40, 48, 36, nullptr, nullptr},
    {IdText, ControlKind::EntryField, 4, 50, 90, 8, nullptr, nullptr},
    {IdSecret, ControlKind::EntryField, 150, 64, 46, 8, nullptr, nullptr, Password},
    {IdList, ControlKind::ListBox, 4, 18, 90, 28, nullptr, nullptr},
    {IdGrid, ControlKind::ValueSet, 100, 16, 96, 24, nullptr, nullptr},
    {DidOk, ControlKind::PushButton, 2, 0, 40, 14, "~Ok", nullptr, Default},
    {DidCancel, ControlKind::PushButton, 44, 0, 40, 14, "~Abbruch", "~Cancel"},
    {IdNew, ControlKind::PushButton, 86, 0, 60, 14, "~Neuer Termin", "~New event", NotRelabelled},
};
inline const DialogTemplate Template{
    1900, 20, 30, 200, 120, "Quillo! - Prüfung", "Quillo! - Check", TitleBar | SystemMenu, Controls};

// The same dialog with no default button.
inline const std::vector<ControlTemplate> NoDefaultControls = [] {
    std::vector<ControlTemplate> controls(std::begin(Controls), std::end(Controls));
    for (ControlTemplate& c : controls) c.style &= ~std::uint32_t{Default};
    return controls;
}();
inline const DialogTemplate NoDefaultTemplate{
    1901, 20, 30, 200, 120, "Quillo! - Prüfung", "Quillo! - Check", TitleBar | SystemMenu, NoDefaultControls};

inline const ControlTemplate LoneButton[] = {
    {DidOk, ControlKind::PushButton, 0, 0, 30, 14, "~Ok", nullptr, Default}};

inline QString notifyName(Notify n) {
    switch (n) {
    case Notify::Clicked: return "Clicked";
    case Notify::Changed: return "Changed";
    case Notify::Selected: return "Selected";
    case Notify::Enter: return "Enter";
    }
    return {};
}

// Writes down everything the builder hands to a dialog's handlers.
class TestDialog : public Dialog {
public:
    explicit TestDialog(const DialogTemplate& t = Template, QWidget* owner = nullptr) : Dialog(t, owner) {}

    QStringList log;
    QList<bool> activations;
    std::set<int> dismissOn;  // commands that end the dialog with their id
    std::function<void(TestDialog&)> onInit;

    template <typename W>
    W* widget(int id) const {
        return qobject_cast<W*>(item(id));
    }

protected:
    void initDialog() override {
        log << "init";
        if (onInit) onInit(*this);
    }
    void command(int id) override {
        log << QString("command %1").arg(id);
        if (dismissOn.count(id) != 0) dismiss(id);
    }
    void control(int id, Notify n) override { log << QString("control %1 %2").arg(id).arg(notifyName(n)); }
    void activated(bool active) override { activations << active; }
    void closeRequest() override { log << "close request"; }
};

// Opens `d` modeless and waits until it is the active window.
inline bool shown(TestDialog& d) {
    d.open();
    return QTest::qWaitForWindowActive(&d);
}

}  // namespace quillo::dialogtest
