#include "dialogs/event_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QValidator>

#include "core/clock.h"
#include "core/codepage.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "resources/templates_events.h"

namespace quillo {

void (*RefusedCharacterSignal)() = [] { QApplication::beep(); };

ChosenDateValue ChosenDate;
std::uint32_t NewEventDatePreset = 0;

namespace {

constexpr Text NotYetShown{"bisher nicht", "not yet"};

// The check boxes and the record's flags they stand for.
struct FlagBox {
    int id;
    // A pointer to member, so that one table serves startNew, showRecord and recordFromControls. A
    // check box missing from the table would be neither set nor stored.
    std::uint32_t EventRecord::*flag;
};
constexpr FlagBox FlagBoxes[] = {
    {IdEditWarnHourBefore, &EventRecord::warnHourBefore},
    {IdEditWarnDayBefore, &EventRecord::warnDayBefore},
    {IdEditWholeDay, &EventRecord::wholeDay},
    {IdEditEveryYear, &EventRecord::everyYear},
    {IdEditEveryMonth, &EventRecord::everyMonth},
    {IdEditSound, &EventRecord::sound},
    {IdEditStartProgram, &EventRecord::startProgram},
    {IdEditMonday, &EventRecord::onMonday},
    {IdEditTuesday, &EventRecord::onTuesday},
    {IdEditWednesday, &EventRecord::onWednesday},
    {IdEditThursday, &EventRecord::onThursday},
    {IdEditFriday, &EventRecord::onFriday},
    {IdEditSaturday, &EventRecord::onSaturday},
    {IdEditSunday, &EventRecord::onSunday},
};

// Listed apart from the flags because the seven boxes act as a group: checks asks whether one of
// them is set, and they are enabled or disabled together.
constexpr int WeekdayBoxes[] = {IdEditMonday,   IdEditTuesday,  IdEditWednesday, IdEditThursday,
                                IdEditFriday, IdEditSaturday, IdEditSunday};

// Refuses every change that would leave a text the event file cannot store
// as it is; the field then keeps what it had, and the user hears why nothing
// came of the key.
class StorableTextValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Qt passes the whole text as it would become, not just the new key, so a paste with one
    // character that cannot be stored is refused entirely. The result has to be Invalid, since a
    // line edit lets Intermediate text in.
    State validate(QString& input, int&) const override {
        if (storableAsEventText(input.toStdString())) return Acceptable;
        if (RefusedCharacterSignal != nullptr) RefusedCharacterSignal();
        return Invalid;
    }
};

}  // namespace

void acceptOnlyStorableText(Dialog& dialog, int id) {
    // The entry owns the validator as its parent and deletes it with itself. An id that does not
    // belong to a line edit is ignored.
    if (auto* entry = qobject_cast<QLineEdit*>(dialog.item(id))) entry->setValidator(new StorableTextValidator(entry));
}

EventEditDialog::EventEditDialog(EditMode mode, QWidget* owner) : Dialog(EventEditTemplate, owner), mode_(mode) {}

void EventEditDialog::initDialog() {
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.editWindowPos);
    if (AppSettings.language == 1) relabel(1);
    // The day runs to 31 whatever the month, so a date such as 31.02. can stand in the controls
    // until checkEditedEvent gets it at OK.
    setSpinRange(IdEditDay, 1, 31);
    setSpinRange(IdEditMonth, 1, 12);
    setSpinRange(IdEditYear, 1996, 2099);
    setSpinRange(IdEditHour, 0, 23);
    setSpinRange(IdEditMinute, 0, 59);
    setTextLimit(IdEditText, static_cast<int>(MaxTextLength));
    acceptOnlyStorableText(*this, IdEditText);
    if (mode_ == EditMode::New) {
        startNew();
    } else if (!startEdit()) {
        // With no record to edit the dialog is ended before the user can work in it. The controls
        // were not filled, so the enabling rules are skipped.
        dismiss(1);
        return;
    }
    applyEnablingRules();
}

void EventEditDialog::startNew() {
    const ClockReading now = readClock();
    int day = now.day, month = now.month, year = now.year;
    // The preset serves one editor: it is cleared here, so the next new event starts from today
    // again unless the flag is set anew. The time is the current one in both cases.
    if (NewEventDatePreset == 1) {
        day = ChosenDate.day;
        month = ChosenDate.month;
        year = ChosenDate.year;
        NewEventDatePreset = 0;
    }
    setSpinValue(IdEditDay, day);
    setSpinValue(IdEditMonth, month);
    setSpinValue(IdEditYear, year);
    setSpinValue(IdEditHour, now.hour);
    setSpinValue(IdEditMinute, now.minute);
    // Every box is cleared except the one for sound, which is on for a new event.
    for (const FlagBox& box : FlagBoxes) setChecked(box.id, box.id == IdEditSound);
    setItemText(IdEditText, QString());
    setItemText(IdEditLastShown, QString::fromUtf8(pick(NotYetShown)));
    // Fields that have no control, such as the deleted mark, go into the new event from this empty
    // record.
    record_ = EventRecord{};
}

bool EventEditDialog::startEdit() {
    index_ = CurrentIndex;
    // Until the editor is on the screen its messages belong to its owner.
    const Owner owner = ownerOf(parentWidget());
    // Without an event file there is no record: readEvent would report
    // success and leave CurrentEvent as it was.
    if (!lookUpFile(EventFileName)) return false;
    if (readEvent(owner) == 0) return false;
    hadRecord_ = true;
    record_ = CurrentEvent;
    left_ = record_;
    if (isMarked(record_)) return false;
    showRecord(record_);
    return true;
}

void EventEditDialog::showRecord(const EventRecord& r) {
    // A date part the event does not use is 0, outside its spin's range: the
    // spin shows today's instead, a date to start from should the recurrence
    // be taken away. While the recurrence stays, OK clears it again.
    const ClockReading now = readClock();
    // A monthly event on the 12th has month and year 0, so the spins show 12 with today's month
    // and year.
    setSpinValue(IdEditDay, r.day != 0 ? r.day : now.day);
    setSpinValue(IdEditMonth, r.month != 0 ? r.month : now.month);
    setSpinValue(IdEditYear, r.year != 0 ? r.year : now.year);
    setSpinValue(IdEditHour, r.hour);
    setSpinValue(IdEditMinute, r.minute);
    setItemText(IdEditText, QString::fromStdString(cp850ToUtf8(recordText(r))));
    // A flag counts as set only when it is exactly 1, the value recordFromControls writes.
    for (const FlagBox& box : FlagBoxes) setChecked(box.id, r.*box.flag == 1);
    setItemText(IdEditLastShown, QString::fromStdString(lastShownLine(r)));
}

EditorChecks EventEditDialog::checks() const {
    EditorChecks c;
    c.wholeDay = isChecked(IdEditWholeDay);
    c.everyYear = isChecked(IdEditEveryYear);
    c.everyMonth = isChecked(IdEditEveryMonth);
    // One checked weekday is enough to make the event count as weekly for the rules.
    for (int id : WeekdayBoxes) c.anyWeekday = c.anyWeekday || isChecked(id);
    return c;
}

// Reads the check boxes and the date anew and brings the weekday label and the enabled state of
// the controls into line with them. It has to run after every change made in code too, which is
// why command calls it after setting a spin.
void EventEditDialog::applyEnablingRules() {
    const EditorChecks c = checks();
    setItemText(IdEditWeekdayName,
                QString::fromUtf8(editorWeekdayLabel(c, spinValue(IdEditDay), spinValue(IdEditMonth),
                                                     spinValue(IdEditYear), AppSettings.language)));
    // The previous state goes in along with the checks, so the result may depend on what was
    // enabled before; enabling_ must therefore be kept between calls.
    enabling_ = editorEnabling(c, enabling_);
    enableItem(IdEditDay, enabling_.day);
    enableItem(IdEditMonth, enabling_.month);
    enableItem(IdEditYear, enabling_.year);
    enableItem(IdEditHour, enabling_.hour);
    enableItem(IdEditMinute, enabling_.minute);
    enableItem(IdEditWarnHourBefore, enabling_.warnHourBefore);
    enableItem(IdEditEveryYear, enabling_.everyYear);
    enableItem(IdEditEveryMonth, enabling_.everyMonth);
    for (int id : WeekdayBoxes) enableItem(id, enabling_.weekdays);
}

EventRecord EventEditDialog::recordFromControls() const {
    // Starts from the record that was read, not from an empty one, so that what the editor has no
    // control for survives an edit.
    EventRecord r = record_;
    r.day = static_cast<std::uint16_t>(spinValue(IdEditDay));
    r.month = static_cast<std::uint16_t>(spinValue(IdEditMonth));
    r.year = static_cast<std::uint16_t>(spinValue(IdEditYear));
    r.hour = static_cast<std::uint8_t>(spinValue(IdEditHour));
    r.minute = static_cast<std::uint8_t>(spinValue(IdEditMinute));
    for (const FlagBox& box : FlagBoxes) r.*box.flag = isChecked(box.id) ? 1 : 0;
    // The field takes only texts that convert, and at most 79 characters:
    // all of them are stored.
    if (const auto text = utf8ToCp850(itemText(IdEditText).toStdString())) setRecordText(r, *text);
    return r;
}

void EventEditDialog::storePosition() {
    storeWindowPos(this, AppSettings.editWindowPos);
    writeSettings(ownerOf(this));
}

void EventEditDialog::ok() {
    // The position is kept even when the dialog stays open.
    storePosition();
    EventRecord r = recordFromControls();
    const EditorVerdict verdict = checkEditedEvent(r, AppSettings.language);
    // Messages are shown even when the event will be stored. The store flag alone decides: without
    // it the dialog stays open with the entries as they are.
    for (const std::string& message : verdict.messages) showMessage(ownerOf(this), pick(ErrorTitle), message);
    if (!verdict.store) return;
    if (mode_ == EditMode::Edit) {
        // The due check may have moved CurrentIndex meanwhile.
        CurrentEvent = r;
        CurrentIndex = index_;
        replaceEvent(ownerOf(this));
        // Taken from CurrentEvent after replaceEvent and not from r, so leftRecord returns the
        // record as the store call left it.
        left_ = CurrentEvent;
    } else {
        appendEvent(ownerOf(this), r);
    }
    dismiss(1);
}

void EventEditDialog::command(int id) {
    int month = 0;
    switch (id) {
    case DidOk: ok(); return;
    case DidCancel:
        // Cancel drops the entries but still saves the window position.
        storePosition();
        dismiss(1);
        return;
    case IdEditJan: month = 1; break;
    case IdEditFeb: month = 2; break;
    case IdEditMar: month = 3; break;
    case IdEditApr: month = 4; break;
    case IdEditMay: month = 5; break;
    case IdEditJun: month = 6; break;
    case IdEditJul: month = 7; break;
    case IdEditAug: month = 8; break;
    case IdEditSep: month = 9; break;
    case IdEditOct: month = 10; break;
    case IdEditNov: month = 11; break;
    case IdEditDec: month = 12; break;
    default:
        // The day buttons have the ids IdEditDayButtons + 1 to + 31, so the difference is the day:
        // + 12 sets the 12th. Other ids are ignored.
        if (id > IdEditDayButtons && id <= IdEditDayButtons + 31) {
            setSpinValue(IdEditDay, id - IdEditDayButtons);
            applyEnablingRules();
        }
        return;
    }
    // Reached only from the month buttons, since every other case has returned, so month is 1 to
    // 12 here.
    setSpinValue(IdEditMonth, month);
    applyEnablingRules();
}

// Which control changed does not matter, because the rules are worked out from all of them
// together.
void EventEditDialog::control(int, Notify) { applyEnablingRules(); }

int runEventEditor(EditMode mode, QWidget* owner) {
    assertMainThread();
    EventEditDialog editor(mode, owner);
    editor.run();
    return 1;
}

bool editEventForAlert(QWidget* owner) {
    assertMainThread();
    // The dialog is created here instead of through runEventEditor because hadRecord and
    // leftRecord are asked after it has closed.
    EventEditDialog editor(EditMode::Edit, owner);
    editor.run();
    if (!editor.hadRecord()) return false;
    // A second alert's editor, opened meanwhile, may have read another record.
    CurrentEvent = editor.leftRecord();
    return true;
}

}  // namespace quillo
