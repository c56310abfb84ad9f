/*
 * Turns iCalendar text into event records in two stages. First the text goes through libical's
 * parser line by line, while a stack of open components and a line count record where things
 * stand. Damage found there, or in the finished components, ends the import before any event is
 * mapped. Then each VEVENT is mapped by itself: checks on its status, start and rule decide
 * whether a record can express it, and the editor's checks have the last word. An event left out
 * keeps one reason; one that is kept carries notes on what was changed.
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
#include <unordered_map>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/event_validation.h"

namespace quillo {

using namespace ical;

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. The month lengths then follow one formula.
    y -= m <= 2;
    // The adjustment by 399 rounds down for negative years as well, which keeps the year within
    // its 400-year era in 0..399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // For 1970-01-01 the year is now 1969, so the era is 4, yoe 369 and doy 306. That gives doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// libical ends its rule lists with this marker, so a marker in the first slot means that the rule
// part was not given.
bool isEmpty(const short* list) { return list[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// The capacity bounds the count, as a completely filled list may have no marker.
int listSize(const short* list, int capacity) {
    int n = 0;
    while (n < capacity && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
    return n;
}

// The text as code page 850: characters it cannot hold become '?', control
// characters a blank; at most 79 bytes.
struct TextConversion {
    std::string cp850;
    bool replaced = false;
    bool cut = false;
};

// Converts in order: characters, leading blanks, the cut to length, trailing blanks. `replaced`
// and `cut` are set so that the caller can tell the user what was changed.
TextConversion toEventText(std::string_view utf8) {
    TextConversion out;
    // Control characters rule out the whole-text conversion, because they have to become blanks
    // one by one.
    const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    // Most texts convert as a whole; only the others go character by character.
    if (auto whole = plain ? utf8ToCp850(utf8) : std::nullopt) {
        out.cp850 = std::move(*whole);
    }
    // A text converted as a whole starts at its end, so the loop does not run. An empty result
    // means that the conversion is still to be done or that there was nothing to convert.
    std::size_t i = out.cp850.empty() ? 0 : utf8.size();
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of a UTF-8 character: 0xC3 shifted right by 5 is 6, so
        // two bytes. A stray continuation byte counts as one character and later becomes '?', so
        // the loop still moves on.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A character broken off at the end of the text gives a shorter piece; the length
        // comparison below catches it and puts '?' in its place.
        const std::string_view one = utf8.substr(i, std::min(length, utf8.size() - i));
        i += one.size();
        if (lead < 0x20 || lead == 0x7F) {
            out.cp850 += ' ';
            out.replaced = true;
            continue;
        }
        const auto converted = one.size() == length ? utf8ToCp850(one) : std::nullopt;
        if (converted && converted->size() == 1) {
            out.cp850 += *converted;
        } else {
            out.cp850 += '?';
            out.replaced = true;
        }
    }
    // libical drops the blanks around a value when it reads one, so a text
    // keeps none at either end: what comes in then goes out and back as it is.
    out.cp850.erase(0, out.cp850.find_first_not_of(' '));
    if (out.cp850.size() > MaxTextLength) {
        out.cp850.resize(MaxTextLength);
        out.cut = true;
    }
    // This runs after the cut because cutting at the limit can leave a blank as the last
    // character. When nothing but blanks is left, npos + 1 is 0 and the text becomes empty.
    out.cp850.erase(out.cp850.find_last_not_of(' ') + 1);
    return out;
}

// A trigger is either a fixed time or a duration relative to the event; a null time means that the
// duration counts.
std::string triggerText(const icaltriggertype& trigger) {
    if (!icaltime_is_null_time(trigger.time)) return icaltime_as_ical_string(trigger.time);
    return icaldurationtype_as_ical_string(trigger.duration);
}

}  // namespace

// Works on one event without stopping the others: whatever a record cannot express leads to
// skip(), the rest fills the record step by step. The start must be settled first, since the rule
// checks compare with it and use the day shift found there.
VeventResult veventToRecord(icalcomponent* event, int language) {
    VeventResult result;
    // An event left out is told only why.
    auto skip = [&](std::string reason) {
        // Replaces the notes gathered so far, such as one about a converted time zone, because
        // they describe a record that will not exist.
        result.notes.assign(1, std::move(reason));
        result.record.reset();
        return result;
    };

    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) return skip(say(IcsOneOccurrence, language));
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) return skip(say(IcsCancelled, language));

    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProperty) return skip(say(IcsNoStart, language));
    icaltimetype start = icalcomponent_get_dtstart(event);
    // The value is kept as the file wrote it, so the message can quote a start that did not parse.
    const std::string startText = takeString(icalproperty_get_value_as_string_r(startProperty));
    // The ranges are checked here because the values go into narrow unsigned fields below and into
    // the date arithmetic.
    if (icaltime_is_null_time(start) || start.month < 1 || start.month > 12 || start.day < 1 || start.day > 31 ||
        start.hour < 0 || start.hour > 23 || start.minute < 0 || start.minute > 59)
        return skip(say(IcsBadStart, language, startText.c_str()));

    // A start in a time zone becomes local time; the days may move with it.
    long dayShift = 0;
    if (!start.is_date) {
        icalparameter* tzid = icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER);
        // UTC is tested as well as the zone pointer. A time with neither is floating and already
        // counts as local.
        const bool zoned = start.zone != nullptr || icaltime_is_utc(start);
        if (zoned) {
            const icaltimezone* zone = start.zone ? start.zone : icaltimezone_get_utc_timezone();
            const std::time_t instant = icaltime_as_timet_with_zone(start, zone);
            std::tm local{};
            localtime_r(&instant, &local);
            // A zone that happens to agree with local time for this start changes nothing, so it
            // gives no note and the shift stays 0.
            if (local.tm_year + 1900 != start.year || local.tm_mon + 1 != start.month || local.tm_mday != start.day ||
                local.tm_hour != start.hour || local.tm_min != start.minute) {
                // The shift is a difference of day numbers, as the days of the month alone would
                // mislead: 31 January 23:30 UTC is 1 February 00:30 one hour further east, a shift
                // of 1 and not -30.
                dayShift = daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) -
                           daysFromCivil(start.year, start.month, start.day);
                const char* name = tzid ? icalparameter_get_tzid(tzid) : "UTC";
                const std::string now = format("%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                                               local.tm_year + 1900, local.tm_hour, local.tm_min);
                result.notes.push_back(say(IcsZoneConverted, language, name ? name : "?", now.c_str()));
                start.year = local.tm_year + 1900;
                start.month = local.tm_mon + 1;
                start.day = local.tm_mday;
                start.hour = local.tm_hour;
                start.minute = local.tm_min;
            }
        } else if (tzid) {
            // A TZID is present but libical found no zone for it, so the clock time is kept as it
            // stands and the user is told.
            const char* name = icalparameter_get_tzid(tzid);
            result.notes.push_back(say(IcsUnknownZone, language, name ? name : "?"));
        }
    }

    EventRecord r;
    r.day = static_cast<std::uint16_t>(start.day);
    r.month = static_cast<std::uint16_t>(start.month);
    r.year = static_cast<std::uint16_t>(start.year);
    r.hour = static_cast<std::uint8_t>(start.hour);
    r.minute = static_cast<std::uint8_t>(start.minute);
    r.wholeDay = start.is_date ? 1 : 0;

    if (icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY)) return skip(say(IcsExdate, language));
    if (icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY)) return skip(say(IcsRdate, language));
    if (icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY)) return skip(say(IcsExrule, language));
    icalproperty* ruleProperty = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (ruleProperty && icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
        return skip(say(IcsSeveralRules, language));
    if (ruleProperty) {
        const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
        // A record recurs without end, so a rule with a count or an end date has no equal.
        if (rule.count != 0 || !icaltime_is_null_time(rule.until)) return skip(say(IcsEnds, language));
        if (rule.interval > 1) return skip(say(IcsInterval, language, static_cast<int>(rule.interval)));
        // These rule parts are refused whatever they contain; the table pairs each list with the
        // name shown in the message.
        const struct {
            const short* list;
            const char* name;
        } unkept[] = {{rule.by_second, "BYSECOND"}, {rule.by_minute, "BYMINUTE"}, {rule.by_hour, "BYHOUR"},
                      {rule.by_year_day, "BYYEARDAY"}, {rule.by_week_no, "BYWEEKNO"}, {rule.by_set_pos, "BYSETPOS"}};
        for (const auto& part : unkept)
            if (!isEmpty(part.list)) return skip(say(IcsRulePart, language, part.name));
        if (rule.rscale) return skip(say(IcsRulePart, language, "RSCALE"));

        // Plain weekdays of BYDAY, or none when one of them has a number.
        auto weekdays = [&](std::vector<int>& days) {
            for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
                // A numbered weekday such as 2MO has position 2, while a plain MO has 0 and
                // passes. Taking away Sunday's number turns libical's 1..7 into the 0..6 of the
                // weekday flags.
                if (icalrecurrencetype_day_position(rule.by_day[i]) != 0) return false;
                const int w = icalrecurrencetype_day_day_of_week(rule.by_day[i]) - ICAL_SUNDAY_WEEKDAY;
                if (w < 0 || w > 6) return false;
                days.push_back(w);
            }
            return true;
        };
        const int monthDays = listSize(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
        const int months = listSize(rule.by_month, ICAL_BY_MONTH_SIZE);
        std::vector<int> days;
        switch (rule.freq) {
        case ICAL_YEARLY_RECURRENCE:
            if (!isEmpty(rule.by_day)) return skip(say(IcsRulePart, language, "BYDAY"));
            // BYMONTH and BYMONTHDAY are accepted in a yearly rule when they merely repeat the
            // start. The comparison uses the start in local time, so a rule that names the date
            // before a shift is refused.
            if (months > 1 || (months == 1 && rule.by_month[0] != start.month))
                return skip(say(IcsRulePart, language, "BYMONTH"));
            if (monthDays > 1 || (monthDays == 1 && rule.by_month_day[0] != start.day))
                return skip(say(IcsRulePart, language, "BYMONTHDAY"));
            r.everyYear = 1;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            if (!isEmpty(rule.by_day)) return skip(say(IcsMonthlyWeekdays, language));
            if (months > 0) return skip(say(IcsRulePart, language, "BYMONTH"));
            if (monthDays > 1) return skip(say(IcsSeveralMonthDays, language));
            if (monthDays == 1) {
                const int d = rule.by_month_day[0];
                if (d < 1) return skip(say(IcsMonthDayFromEnd, language, d));
                if (d > 31) return skip(say(IcsRulePart, language, "BYMONTHDAY"));
                // The day named by the rule takes the place of the start's day and moves with the
                // time zone. Day 31 with a shift of 1 gives 32, and day 1 with a shift of -1 gives
                // 0; both are refused just below.
                r.day = static_cast<std::uint16_t>(d + dayShift);
                if (r.day < 1 || r.day > 31) return skip(say(IcsShiftedDay, language));
            }
            r.everyMonth = 1;
            break;
        case ICAL_WEEKLY_RECURRENCE:
        case ICAL_DAILY_RECURRENCE:
            if (months > 0) return skip(say(IcsRulePart, language, "BYMONTH"));
            if (monthDays > 0) return skip(say(IcsRulePart, language, "BYMONTHDAY"));
            if (!weekdays(days)) return skip(say(IcsNumberedWeekday, language));
            // Without BYDAY a daily rule means all seven days, and a weekly one the weekday of the
            // start. That start is already in local time, so no shift is added.
            if (days.empty()) {
                if (rule.freq == ICAL_DAILY_RECURRENCE)
                    days = {0, 1, 2, 3, 4, 5, 6};
                else
                    days.push_back(dayOfWeek(start.year, start.month, start.day));
            } else {
                // The weekdays move with the start. Adding 7 before the second remainder keeps the
                // result in 0..6 for negative shifts: Sunday, 0, shifted by -1 gives 6, Saturday.
                for (int& w : days) w = static_cast<int>(((w + dayShift) % 7 + 7) % 7);
            }
            // Setting flags makes a weekday named twice harmless, and lets a daily rule with BYDAY
            // end up the same as a weekly one.
            for (int w : days) weekdayFlag(r, w) = 1;
            break;
        default: {
            const char* name = icalrecur_freq_to_string(rule.freq);
            return skip(say(IcsFrequency, language, name ? name : "?"));
        }
        }
    }
    // The year limit holds for single events only. A recurring event loses its year in the normal
    // form, so a series that began in 1990 is accepted.
    if (!ruleProperty && (start.year < 1996 || start.year > 2099)) return skip(say(IcsYearOutside, language, start.year));

    // An event without SUMMARY is no error; it gets an empty text.
    const char* summary = icalcomponent_get_summary(event);
    const TextConversion text = toEventText(summary ? summary : "");
    setRecordText(r, text.cp850);
    if (text.replaced) result.notes.push_back(say(IcsCharsReplaced, language));
    if (text.cut) result.notes.push_back(say(IcsTextCut, language));

    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        const char* value = icalproperty_get_x(p);
        // Both the name and the value must match exactly, upper and lower case included; other X-
        // properties are passed over without a note.
        if (name && value && std::strcmp(name, KindProperty) == 0 && std::strcmp(value, ProgramStartKind) == 0)
            r.startProgram = 1;
    }

    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        // The sound is taken before the trigger is looked at, so an AUDIO alarm counts even if its
        // trigger is missing, unreadable or at a time that cannot be kept.
        if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO) r.sound = 1;
        if (icalproperty* error = icalcomponent_get_first_property(alarm, ICAL_XLICERROR_PROPERTY)) {
            // The parser dropped a value it could not read; the alarm goes with it.
            const char* what = icalproperty_get_xlicerror(error);
            result.notes.push_back(say(IcsAlarmDropped, language, what ? what : "?"));
            continue;
        }
        icalproperty* triggerProperty = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!triggerProperty) continue;
        const icaltriggertype trigger = icalproperty_get_trigger(triggerProperty);
        icalparameter* related = icalproperty_get_first_parameter(triggerProperty, ICAL_RELATED_PARAMETER);
        // An alarm relates to the start unless RELATED=END says otherwise.
        const bool fromStart = !related || icalparameter_get_related(related) != ICAL_RELATED_END;
        const int seconds = icaldurationtype_as_int(trigger.duration);
        const bool relative = icaltime_is_null_time(trigger.time);
        if (relative && fromStart && seconds == 0) continue;  // every event is shown at its time
        // The offset must match exactly: -3600 seconds sets the hour notice, while -1800 is
        // dropped with a note. An hour before makes no sense without a time of day, and a weekly
        // event takes no day notice, so these combinations are dropped with a note too.
        if (relative && fromStart && seconds == -Hour && r.wholeDay == 0)
            r.warnHourBefore = 1;
        else if (relative && fromStart && seconds == -Day && !isWeekly(r))
            r.warnDayBefore = 1;
        else
            result.notes.push_back(say(IcsAlarmDropped, language, triggerText(trigger).c_str()));
    }

    // Brings the record into its normal form and may clear a notice. It has to come after all
    // fields are set, and its messages join the notes.
    EditorVerdict verdict = checkEditedEvent(r, language);
    for (std::string& message : verdict.messages) result.notes.push_back(std::move(message));
    // skip() takes its reason by value, so the last message is copied before the list that holds
    // it is overwritten.
    if (!verdict.store) return skip(result.notes.back());
    result.record = r;
    return result;
}

namespace {

// Hands libical the text one physical line at a time (a long line in several
// pieces) and keeps count of the lines, so every line the parser gives back
// can be named by where it began.
struct LineSource {
    // A view, not a copy: the text has to stay alive as long as the parser asks for pieces.
    std::string_view text;
    std::size_t pos = 0;
    int lastStarted = 0;        // number of the line whose first piece went out last
    bool inLine = false;        // the last piece did not end its line
    bool lastGaveText = false;  // the parser holds a piece it has not used yet
};

// Works like fgets: copies up to and including the next newline, limited by the buffer, ends it
// with a zero and returns null when the text is used up.
char* nextPiece(char* out, std::size_t size, void* data) {
    auto& src = *static_cast<LineSource*>(data);
    if (src.pos >= src.text.size() || size < 2) {
        src.lastGaveText = false;
        return nullptr;
    }
    const std::size_t newline = src.text.find('\n', src.pos);
    const std::size_t end = newline == std::string_view::npos ? src.text.size() : newline + 1;
    // One byte stays free for the closing zero. With an 80-byte buffer, a line of 200 bytes goes
    // out as pieces of 79, 79 and 42 bytes.
    const std::size_t n = std::min(end - src.pos, size - 1);
    std::memcpy(out, src.text.data() + src.pos, n);
    out[n] = '\0';
    // Counts only a piece that begins a line, so the three pieces of a long line raise the number
    // by one.
    if (!src.inLine) ++src.lastStarted;
    src.pos += n;
    // At the end of the text the line counts as finished even without a newline.
    src.inLine = out[n - 1] != '\n' && src.pos < src.text.size();
    src.lastGaveText = true;
    return out;
}

// Only the line is turned to upper case, so `prefix` must be given in capitals.
bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

// Keeps a damage message short: 60 bytes of the line, with dots when there was more.
std::string shortLine(std::string_view line) {
    std::string s(line.substr(0, 60));
    if (line.size() > 60) s += "...";
    return s;
}

// The first error the parser left in `c` or below it, with the line of the
// VEVENT it stands in.
bool findParseError(icalcomponent* c, const std::unordered_map<icalcomponent*, int>& lines, CalendarImport& out,
                    int line = 0) {
    // Components found in the map set the line; those below them, such as alarms, take over the
    // line of their event. Errors outside an event keep 0.
    if (const auto at = lines.find(c); at != lines.end()) line = at->second;
    for (icalproperty* error = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        // A value of an alarm that cannot be read costs only that alarm.
        icalparameter* type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
        if (icalcomponent_isa(c) == ICAL_VALARM_COMPONENT && type &&
            icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_VALUEPARSEERROR)
            continue;
        const char* text = icalproperty_get_xlicerror(error);
        out.damageLine = line;
        out.damage = text ? text : "";
        return true;
    }
    // The search goes depth first, a component's own errors before those of its children, and
    // stops at the first one found.
    for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        if (findParseError(child, lines, out, line)) return true;
    return false;
}

}  // namespace

CalendarImport importCalendar(std::string_view text, int language) {
    CalendarImport out;
    // Makes libical hand back errors as results instead of ending the program on bad input.
    icalerror_set_errors_are_fatal(0);
    auto damaged = [&](int line, std::string what) {
        // The first damage reported wins, so later and more general reports cannot hide where the
        // trouble began.
        if (out.damaged) return;
        out.damaged = true;
        out.damageLine = line;
        out.damage = std::move(what);
    };
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        damaged(static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(zero), '\n')) + 1,
                say(IcsZeroByte, language));
        return out;
    }

    // Some programs start their UTF-8 files with a byte order mark.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    LineSource source{text};
    icalparser* parser = icalparser_new();
    // The parser keeps this pointer and passes it to nextPiece as `data`, so `source` must outlive
    // the parser.
    icalparser_set_gen_data(parser, &source);
    std::vector<Component> calendars;
    std::vector<std::pair<int, std::string>> open;  // begin lines of the components not yet ended
    std::vector<int> eventLines;  // of the VEVENTs right inside a VCALENDAR, in file order
    int lineStart = 1;
    for (;;) {
        char* line = icalparser_get_line(parser, nextPiece);
        if (!line) break;
        const int thisLine = lineStart;
        lineStart = source.lastGaveText ? source.lastStarted : source.lastStarted + 1;
        // Copied because the buffer is freed below, while the text is still needed for messages
        // and for the stack of open components.
        const std::string content = line;
        // Returns a component only when the outermost one has ended, otherwise null.
        icalcomponent* done = icalparser_add_line(parser, line);
        icalmemory_free_buffer(line);
        const icalparser_state state = icalparser_get_state(parser);
        // An error inside an alarm is judged by its kind once the alarm is read.
        const bool inAlarm = !open.empty() && startsWithNoCase(open.back().second, "BEGIN:VALARM");
        if (state == ICALPARSER_ERROR && !inAlarm)
            damaged(thisLine, say(IcsDamagedLine, language, shortLine(content).c_str()));
        if (state == ICALPARSER_BEGIN_COMP) {
            open.emplace_back(thisLine, content);
            // Two open components mean that the event stands directly in the outermost one. Deeper
            // events are not counted, which keeps this list in step with the events collected
            // after parsing.
            if (open.size() == 2 && startsWithNoCase(content, "BEGIN:VEVENT")) eventLines.push_back(thisLine);
        } else if (state == ICALPARSER_END_COMP && !open.empty()) {
            open.pop_back();
        }
        if (done) {
            if (icalcomponent_isa(done) != ICAL_VCALENDAR_COMPONENT) {
                const char* kind = icalcomponent_kind_to_string(icalcomponent_isa(done));
                // Names the line where the stray component began, if that is known, and otherwise
                // the line that completed it.
                damaged(open.empty() ? thisLine : open.front().first,
                        say(IcsOutsideCalendar, language, kind ? kind : "?"));
            }
            // The list takes ownership even of a component reported as damage, so it is freed on
            // every way out.
            calendars.emplace_back(done);
            open.clear();
        }
    }
    icalparser_free(parser);
    // The innermost component still open is named, with the line of its BEGIN.
    if (!open.empty()) damaged(open.back().first, say(IcsEndsEarly, language, shortLine(open.back().second).c_str()));
    // Text without any component gives no parser error of its own, so it is caught here; 0 stands
    // for no particular line.
    if (calendars.empty()) damaged(0, say(IcsNotACalendar, language));
    if (out.damaged) return out;

    // The parser keeps the events of a calendar in file order.
    std::vector<std::pair<icalcomponent*, int>> events;
    // Events and begin lines are matched by their position in the two lists. An event without a
    // counterpart gets 0.
    for (const Component& calendar : calendars)
        for (icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT))
            events.emplace_back(event, events.size() < eventLines.size() ? eventLines[events.size()] : 0);
    const std::unordered_map<icalcomponent*, int> lines(events.begin(), events.end());
    // The parser stores values it could not read as error properties inside the components, so a
    // text that passed the line checks can still prove damaged here. This comes before the
    // mapping, so no records are handed out.
    for (const Component& c : calendars)
        if (findParseError(c.get(), lines, out)) {
            out.damaged = true;
            return out;
        }

    for (const auto& [event, line] : events) {
        VeventResult mapped = veventToRecord(event, language);
        const char* summary = icalcomponent_get_summary(event);
        // An event can give several notes; each carries its line, its summary as the file has it
        // and whether the event was left out.
        for (std::string& note : mapped.notes)
            out.notes.push_back({line, summary ? summary : "", !mapped.record, std::move(note)});
        if (mapped.record)
            out.records.push_back(*mapped.record);
        else
            ++out.skipped;
    }
    return out;
}

}  // namespace quillo
