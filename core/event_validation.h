// The event editor's decisions that need no window: which controls are
// enabled for the boxes ticked, the weekday label, the record's normal form,
// the checks OK makes, and which texts the text field takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// The boxes of the editor that decide what else may be changed.
struct EditorChecks {
    bool wholeDay = false;
    bool everyYear = false;
    bool everyMonth = false;
    bool anyWeekday = false;
};

// Which of the editor's controls take input.
struct EditorEnabling {
    bool day = true;
    bool month = true;
    bool year = true;
    bool hour = true;
    bool minute = true;
    bool warnHourBefore = true;
    bool everyYear = true;
    bool everyMonth = true;
    bool weekdays = true;  // all seven boxes alike

    bool operator==(const EditorEnabling&) const = default;
};

// The enabling after a notification, from the boxes ticked and the enabling
// before it: a whole day takes the time and the one-hour notice away; a
// yearly or monthly event the year and the weekdays, a monthly one also the
// month and the yearly box, a yearly one the monthly box; weekdays take the
// date and both boxes. With no recurrence everything is enabled again; a
// control that the boxes ticked say nothing about keeps its state.
EditorEnabling editorEnabling(const EditorChecks& checks, EditorEnabling before);

// The weekday label beside the date: a single blank for a recurring event,
// else the name of the weekday of day.month.year.
std::string editorWeekdayLabel(const EditorChecks& checks, int day, int month, int year, int language);

// "%02d.%02d.%04d" of the date the event last raised its alert (00.00.0000
// when it never did).
std::string lastShownLine(const EventRecord& record);

// What OK makes of the record built from the controls: the normal form (whole
// day: no time, no one-hour notice; yearly: no year; monthly: no month or
// year; weekly: no date, no one-day notice), never shown, not marked; then the
// checks. An impossible date keeps the dialog open and nothing is stored; an
// impossible notice is cleared with a message and the rest is stored.
struct EditorVerdict {
    bool store = true;
    std::vector<std::string> messages;  // in the order they are shown
};
EditorVerdict checkEditedEvent(EventRecord& record, int language);

// Whether a text from the text field can be stored as it is: every character
// has a place in code page 850 and comes back from it unchanged, and there is
// no zero, which would end the text.
bool storableAsEventText(std::string_view utf8);

inline constexpr Text No31st{"Es gibt im %s keinen 31.!", "There's no 31th in %s!"};
inline constexpr Text No30thInFebruary{"Es gibt im Februar keinen 30.!", "There's no 30th in February!"};
inline constexpr Text NoHourNoticeAtMidnight{"Kann nicht eine Stunde vor 0:xx Uhr warnen!",
                                             "Can't warn one hour before 0:xx o'clock!"};
inline constexpr Text NoDayNoticeOnTheFirst{"Kann nicht einen Tag vor dem Monatsersten warnen!",
                                            "Can't warn one day before the first of a month!"};

}  // namespace quillo
