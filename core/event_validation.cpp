/*
 * Holds the event editor's rules: which controls are enabled, which weekday label a date gets and
 * whether an entry may be stored. checkEditedEvent first clears the fields its kind of event does
 * not use and then tests what is left, so the order matters. A day the month lacks refuses the
 * event, while an unsuitable notice is only switched off with a message.
 */
#include "core/event_validation.h"

#include <cstdio>

#include "core/calendar.h"
#include "core/codepage.h"

namespace quillo {

namespace {

bool hasNo31st(int month) { return monthLength(month, 2000) < 31; }

}  // namespace

EditorEnabling editorEnabling(const EditorChecks& c, EditorEnabling e) {
    e.hour = e.minute = e.warnHourBefore = !c.wholeDay;
    if (c.everyYear || c.everyMonth) {
        e.year = false;
        e.weekdays = false;
        // The checked box keeps the state passed in and only its rival is disabled. With both
        // checked, monthly wins.
        if (c.everyMonth) {
            e.month = false;
            e.everyYear = false;
        } else {
            e.everyMonth = false;
        }
    } else {
        e.year = e.weekdays = e.everyYear = e.everyMonth = true;
    }
    // Comes last because a weekday overrides the choices above. The other branch re-enables day
    // and month, which the block above leaves disabled.
    if (c.anyWeekday) {
        e.day = e.month = e.year = e.everyYear = e.everyMonth = false;
    } else if (!c.everyYear && !c.everyMonth) {
        e.day = e.month = e.year = e.everyYear = e.everyMonth = true;
    }
    return e;
}

std::string editorWeekdayLabel(const EditorChecks& c, int day, int month, int year, int language) {
    if (c.everyYear || c.everyMonth || c.anyWeekday) return " ";
    return weekdayName(dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day)),
                       language);
}

std::string lastShownLine(const EventRecord& r) {
    // Three 16-bit numbers need at most 17 characters and the zero.
    char line[24];
    std::snprintf(line, sizeof line, "%02d.%02d.%04d", r.lastDay, r.lastMonth, r.lastYear);
    return line;
}

EditorVerdict checkEditedEvent(EventRecord& r, int language) {
    if (r.wholeDay == 1) {
        r.hour = 0;
        r.minute = 0;
        r.warnHourBefore = 0;
    }
    if (r.everyYear == 1) r.year = 0;
    if (r.everyMonth == 1) {
        r.year = 0;
        r.month = 0;
    }
    if (isWeekly(r)) {
        r.year = 0;
        r.month = 0;
        r.day = 0;
        r.warnDayBefore = 0;
    }
    // The record is changed by now even if the verdict refuses it.
    r.lastDay = r.lastMonth = r.lastYear = 0;
    r.deleted = 0;

    EditorVerdict verdict;
    if (r.day == 31 && hasNo31st(r.month)) {
        char text[80];
        // The message serves as the format, so in each language it must take exactly one string.
        std::snprintf(text, sizeof text, pick(No31st, language), monthName(r.month, language));
        verdict.messages.emplace_back(text);
        verdict.store = false;
        return verdict;
    }
    if (r.day == 30 && r.month == 2) {
        verdict.messages.emplace_back(pick(No30thInFebruary, language));
        verdict.store = false;
        return verdict;
    }
    // An event at 00:30 loses its notice but not its place; whole-day events lost theirs silently
    // above.
    if (r.warnHourBefore == 1 && r.hour == 0) {
        verdict.messages.emplace_back(pick(NoHourNoticeAtMidnight, language));
        r.warnHourBefore = 0;
    }
    if (r.warnDayBefore == 1 && r.day == 1) {
        verdict.messages.emplace_back(pick(NoDayNoticeOnTheFirst, language));
        r.warnDayBefore = 0;
    }
    return verdict;
}

bool storableAsEventText(std::string_view utf8) {
    if (utf8.find('\0') != std::string_view::npos) return false;
    const auto cp850 = utf8ToCp850(utf8);
    // Requires an exact round trip, so a character replaced on the way is refused. Length is not
    // tested; setRecordText cuts at 79 bytes.
    return cp850 && cp850ToUtf8(*cp850) == utf8;
}

}  // namespace quillo
