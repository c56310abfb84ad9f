/*
 * Turns event records into iCalendar text. The export loop pulls records one by one from a source,
 * passes over the marked ones and hashes each of the others into an identity. A map kept for the
 * length of one export counts how often an identity has come up, and the two together form the
 * UID. The record is then built into a libical component, whose text is appended to the result.
 * Properties and alarms belong to the component they are added to, so freeing the event frees them
 * too.
 */
#include "core/icalendar.h"
#include "core/icalendar_detail.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/event_validation.h"

namespace quillo {

using namespace ical;

namespace {

// The null time leaves the zone unset, which makes the value floating: it is written with neither
// a "Z" nor a TZID.
icaltimetype dateTime(int year, int month, int day, const EventRecord& r) {
    icaltimetype t = icaltime_null_time();
    t.year = year;
    t.month = month;
    t.day = day;
    if (r.wholeDay == 1) {
        t.is_date = 1;
    } else {
        t.hour = r.hour;
        t.minute = r.minute;
    }
    return t;
}

// `seconds` counts from the start of the event and is negative before it: -3600 is written as
// -PT1H.
void addAlarm(icalcomponent* event, icalproperty_action action, int seconds, const std::string& description) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(action));
    icaltriggertype trigger{};
    // A null time marks the trigger as relative, so that the duration is what gets written.
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(seconds);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    if (action == ICAL_ACTION_DISPLAY && !description.empty())
        icalcomponent_add_property(alarm, icalproperty_new_description(description.c_str()));
    icalcomponent_add_component(event, alarm);
}

// libical numbers weekdays 1 = Sunday .. 7 = Saturday; ours run 0 = Sunday.
short icalWeekday(int weekday) { return static_cast<short>(weekday + ICAL_SUNDAY_WEEKDAY); }

}  // namespace

namespace {

// What the UID is made of: a hash of the record without what does not travel.
std::uint64_t identity(const EventRecord& record) {
    EventRecord r = record;
    r.lastDay = r.lastMonth = r.lastYear = 0;
    r.deleted = 0;
    r.reserved1 = {};
    r.reserved2 = {};
    // The UIDs rest on the encoded bytes and on the fields cleared above. A change to either gives
    // the same events new UIDs, and a calendar that matches by UID would take them for new events.
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (std::uint8_t b : encodeRecord(r)) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The first of several identical records has no suffix, the second ends in "-2".
std::string uidOf(std::uint64_t identity, int occurrence) {
    std::string uid = format("quillo-%016llx", static_cast<unsigned long long>(identity));
    if (occurrence > 1) uid += format("-%d", occurrence);
    return uid;
}

}  // namespace

std::string recordUid(const EventRecord& record, int occurrence) { return uidOf(identity(record), occurrence); }

icalcomponent* recordToVevent(const EventRecord& r, const std::string& uid, std::time_t stamp) {
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(
        event, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone())));

    // Clearing also fills the by_day and by_month_day lists with their end marker, so the entries
    // set below need no terminator, and it sets the frequency to none, which is tested before the
    // RRULE is added.
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    icaltimetype start;
    if (isWeekly(r)) {
        // 1 January 1996 is a Monday: the first of its seven days that the
        // event falls on is the first occurrence.
        int first = 0;
        // With only Wednesday set, this stops at d = 3, since 3 January 1996 is a Wednesday.
        for (int d = 1; d <= 7; ++d)
            if (weekdayFlag(r, dayOfWeek(AnchorYear, 1, static_cast<unsigned>(d))) == 1) {
                first = d;
                break;
            }
        start = dateTime(AnchorYear, 1, first, r);
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        int n = 0;
        // Monday comes first and Sunday last: Tuesday and Sunday give by_day 3, 1.
        for (int w : {1, 2, 3, 4, 5, 6, 0})
            if (weekdayFlag(r, w) == 1) rule.by_day[n++] = icalWeekday(w);
    } else if (r.everyMonth == 1) {
        // January has 31 days, so a day from 1 to 31 gives a real start date.
        start = dateTime(AnchorYear, 1, r.day, r);
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        rule.by_month_day[0] = static_cast<short>(r.day);
    } else if (r.everyYear == 1) {
        // 29 February needs a leap year as its anchor. The rule itself names no day or month; they
        // come from the start.
        start = dateTime(AnchorYear, r.month, r.day, r);
        rule.freq = ICAL_YEARLY_RECURRENCE;
    } else {
        start = dateTime(r.year, r.month, r.day, r);
    }
    icalcomponent_add_property(event, icalproperty_new_dtstart(start));
    if (rule.freq != ICAL_NO_RECURRENCE) icalcomponent_add_property(event, icalproperty_new_rrule(rule));

    const std::string summary = cp850ToUtf8(recordText(r));
    // libical cannot read back a property with an empty value: an empty text
    // goes without SUMMARY, as it came in.
    if (!summary.empty()) icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
    if (r.startProgram == 1) {
        icalproperty* kind = icalproperty_new_x(ProgramStartKind);
        icalproperty_set_x_name(kind, KindProperty);
        icalcomponent_add_property(event, kind);
    }
    if (r.warnHourBefore == 1) addAlarm(event, ICAL_ACTION_DISPLAY, -Hour, summary);
    if (r.warnDayBefore == 1) addAlarm(event, ICAL_ACTION_DISPLAY, -Day, summary);
    if (r.sound == 1) addAlarm(event, ICAL_ACTION_AUDIO, 0, summary);
    return event;
}

std::string exportCalendar(const RecordSource& next, std::time_t stamp) {
    // What libical writes for a VCALENDAR with these two properties, around
    // its components.
    std::string text =
        "BEGIN:VCALENDAR\r\n"
        "VERSION:2.0\r\n"
        "PRODID:-//Quillo!//Quillo! V1.5//EN\r\n";
    std::unordered_map<std::uint64_t, int> seen;
    EventRecord r;
    while (next(r)) {
        // Skipped before counting, so a marked twin does not use up an occurrence number.
        if (isMarked(r)) continue;
        const std::uint64_t id = identity(r);
        // A new map entry starts at 0, so the first occurrence is 1. The owning handle frees the
        // event even when the throw below is taken.
        const Component event(recordToVevent(r, uidOf(id, ++seen[id]), stamp));
        char* vevent = icalcomponent_as_ical_string_r(event.get());
        // libical gives no text only for want of memory: no event is left out.
        if (vevent == nullptr) throw std::bad_alloc();
        text += vevent;
        std::free(vevent);
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

std::string exportCalendar(const std::vector<EventRecord>& records, std::time_t stamp) {
    std::size_t at = 0;
    return exportCalendar(
        [&](EventRecord& r) {
            if (at == records.size()) return false;
            r = records[at++];
            return true;
        },
        stamp);
}
}  // namespace quillo
