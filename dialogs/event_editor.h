// The event editor (template 600): creates an event or edits the record at
// CurrentIndex. Always ends with 1; its callers reload what they show.
#pragma once

#include <QWidget>
#include <cstdint>

#include "core/event_record.h"
#include "core/event_validation.h"
#include "platform/dialog.h"

namespace quillo {

// A date the calendar passes on to the day overview and from there to the
// editor.
struct ChosenDateValue {
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;
};
extern ChosenDateValue ChosenDate;

// 1: the next editor in new mode starts from ChosenDate instead of today (it
// clears the flag).
extern std::uint32_t NewEventDatePreset;

enum class EditMode { New, Edit };

class EventEditDialog : public Dialog {
public:
    EventEditDialog(EditMode mode, QWidget* owner);

    // Edit mode: whether the record was there to edit (the event file was
    // found and the record read), even when it was marked and the editor
    // closed at once.
    bool hadRecord() const { return hadRecord_; }
    // Edit mode: the record as the editor left it: as stored after OK, as
    // read from the file otherwise.
    const EventRecord& leftRecord() const { return left_; }

protected:
    void initDialog() override;
    void command(int id) override;
    void control(int id, Notify notification) override;

private:
    void startNew();
    bool startEdit();
    void showRecord(const EventRecord& record);
    void applyEnablingRules();
    EditorChecks checks() const;
    EventRecord recordFromControls() const;
    void storePosition();
    void ok();

    EditMode mode_;
    int index_ = -1;       // edit mode: the record being edited
    EventRecord record_;   // what OK builds on: the record read, or all zero
    EventRecord left_;
    bool hadRecord_ = false;
    EditorEnabling enabling_;
};

// Runs the editor; always 1.
int runEventEditor(EditMode mode, QWidget* owner);

// The alert's "Move/edit": the editor in edit mode on CurrentIndex. True when
// the editor had the record; CurrentEvent then holds it as the editor left it.
bool editEventForAlert(QWidget* owner);

// Makes the entry field `id` take only texts that the event file can store
// as they are (see storableAsEventText). A refused character is signalled
// through RefusedCharacterSignal.
void acceptOnlyStorableText(Dialog& dialog, int id);

// Tells the user that a typed or pasted character was refused; the desktop's
// beep unless replaced (tests count the calls).
extern void (*RefusedCharacterSignal)();

}  // namespace quillo
