#include "core/icalendar.h"
#include "core/icalendar_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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

// What libical wrote into an X-LIC-ERROR of its own, in the program's words;
// any other text (the import's own) is taken as it is.
std::string errorInOwnWords(const char* text, int language) {
    if (!text) return say(IcsUnreadable, language);
    char kind[64] = "", property[64] = "";
    int valueAt = 0;
    if (std::sscanf(text, "Can't parse as %63s value in %63s property. Removing entire property: %n", kind, property,
                    &valueAt) == 2 &&
        valueAt > 0)
        return say(IcsUnreadableValue, language, property, shortText(text + valueAt).c_str());
    if (std::sscanf(text, "No value for %63s property.", property) == 1)
        return say(IcsUnreadableValue, language, property, "");
    if (std::sscanf(text, "Invalid VALUE type for property %63[^:]: %n", property, &valueAt) == 1 && valueAt > 0)
        return say(IcsUnreadableParameter, language, property, shortText(text + valueAt).c_str());
    for (const char* libicals : {"Can't parse", "Cant parse", "Parse error", "Invalid VALUE", "Got a data line",
                                 "Missing END", "No value"})
        if (std::strncmp(text, libicals, std::strlen(libicals)) == 0) return say(IcsUnreadable, language);
    return text;
}

// The part of a TZID that names a zone of the system: libical's own TZIDs
// carry its prefix before it.
std::string_view zoneLocation(std::string_view tzid) {
    constexpr std::string_view prefix = "/freeassociation.sourceforge.net/";
    if (tzid.starts_with(prefix)) {
        tzid.remove_prefix(prefix.size());
        if (tzid.starts_with("Tzfile/")) tzid.remove_prefix(7);
    }
    return tzid;
}

bool isZoneNamePart(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    return std::all_of(part.begin(), part.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+';
    });
}

// The zone the TZID of a start names: the VTIMEZONE of that TZID in the
// event's calendar, else the system's zone of that name, else none. libical
// is asked for a system zone only by a name that isSystemZone accepted, so
// it never opens a path the file made up.
icaltimezone* zoneNamed(icalcomponent* event, const char* tzid) {
    if (!tzid || !*tzid) return nullptr;
    for (icalcomponent* c = icalcomponent_get_parent(event); c; c = icalcomponent_get_parent(c))
        if (icaltimezone* zone = icalcomponent_get_timezone(c, tzid)) return zone;
    const std::string location(zoneLocation(tzid));
    if (location == "UTC") return icaltimezone_get_utc_timezone();
    if (!isSystemZone(location)) return nullptr;
    return icaltimezone_get_builtin_timezone(location.c_str());
}

}  // namespace

bool isSystemZone(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    for (std::string_view rest = name;;) {
        const std::size_t slash = rest.find('/');
        if (!isZoneNamePart(rest.substr(0, slash))) return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // The answers for the names met so far; a file names few zones.
    thread_local std::unordered_map<std::string, bool> known;
    const std::string key(name);
    if (const auto at = known.find(key); at != known.end()) return at->second;
    if (known.size() > 1000) known.clear();

    bool zone = false;
    const char* directory = icaltzutil_get_zone_directory();
    const std::string path = std::string(directory ? directory : "") + "/" + key;
    struct stat st {};
    // Not even opened unless it is a regular file: a FIFO or device would
    // hold the import up or be read for nothing.
    if (directory && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            char magic[4] = {};
            zone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, magic, 4) == 4 &&
                   std::memcmp(magic, "TZif", 4) == 0;
            ::close(fd);
        }
    }
    known.emplace(key, zone);
    return zone;
}

VeventResult veventToRecord(icalcomponent* event, int language) {
    VeventResult result;
    // An event left out is told only why.
    auto skip = [&](std::string reason) {
        result.notes.assign(1, std::move(reason));
        result.record.reset();
        return result;
    };

    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) return skip(say(IcsOneOccurrence, language));
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) return skip(say(IcsCancelled, language));

    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProperty) return skip(say(IcsNoStart, language));
    // The start as written: its TZID is looked up below, by zoneNamed alone.
    icaltimetype start = icalproperty_get_dtstart(startProperty);
    const std::string startText = takeString(icalproperty_get_value_as_string_r(startProperty));
    if (icaltime_is_null_time(start) || start.month < 1 || start.month > 12 || start.day < 1 || start.day > 31 ||
        start.hour < 0 || start.hour > 23 || start.minute < 0 || start.minute > 59)
        return skip(say(IcsBadStart, language, startText.c_str()));

    // A start in a time zone becomes local time; the days may move with it.
    long dayShift = 0;
    if (!start.is_date) {
        icalparameter* tzid = icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER);
        if (tzid && !icaltime_is_utc(start))
            if (icaltimezone* zone = zoneNamed(event, icalparameter_get_tzid(tzid))) start.zone = zone;
        const bool zoned = start.zone != nullptr || icaltime_is_utc(start);
        if (zoned) {
            const icaltimezone* zone = start.zone ? start.zone : icaltimezone_get_utc_timezone();
            const std::time_t instant = icaltime_as_timet_with_zone(start, zone);
            std::tm local{};
            localtime_r(&instant, &local);
            if (local.tm_year + 1900 != start.year || local.tm_mon + 1 != start.month || local.tm_mday != start.day ||
                local.tm_hour != start.hour || local.tm_min != start.minute) {
                dayShift = daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) -
                           daysFromCivil(start.year, start.month, start.day);
                const char* name = tzid ? icalparameter_get_tzid(tzid) : "UTC";
                const std::string now = format("%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                                               local.tm_year + 1900, local.tm_hour, local.tm_min);
                result.notes.push_back(
                    say(IcsZoneConverted, language, shortText(name ? name : "?").c_str(), now.c_str()));
                start.year = local.tm_year + 1900;
                start.month = local.tm_mon + 1;
                start.day = local.tm_mday;
                start.hour = local.tm_hour;
                start.minute = local.tm_min;
            }
        } else if (tzid) {
            const char* name = icalparameter_get_tzid(tzid);
            result.notes.push_back(say(IcsUnknownZone, language, shortText(name ? name : "?").c_str()));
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
        if (rule.count != 0 || !icaltime_is_null_time(rule.until)) return skip(say(IcsEnds, language));
        if (rule.interval > 1) return skip(say(IcsInterval, language, static_cast<int>(rule.interval)));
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
            if (days.empty()) {
                if (rule.freq == ICAL_DAILY_RECURRENCE)
                    days = {0, 1, 2, 3, 4, 5, 6};
                else
                    days.push_back(dayOfWeek(start.year, start.month, start.day));
            } else {
                for (int& w : days) w = static_cast<int>(((w + dayShift) % 7 + 7) % 7);
            }
            for (int w : days) weekdayFlag(r, w) = 1;
            break;
        default: {
            const char* name = icalrecur_freq_to_string(rule.freq);
            return skip(say(IcsFrequency, language, name ? name : "?"));
        }
        }
    }
    if (!ruleProperty && (start.year < 1996 || start.year > 2099)) return skip(say(IcsYearOutside, language, start.year));

    const char* summary = icalcomponent_get_summary(event);
    const TextConversion text = toEventText(summary ? summary : "");
    setRecordText(r, text.cp850);
    if (text.replaced) result.notes.push_back(say(IcsCharsReplaced, language));
    if (text.cut) result.notes.push_back(say(IcsTextCut, language));

    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        const char* value = icalproperty_get_x(p);
        if (name && value && std::strcmp(name, KindProperty) == 0 && std::strcmp(value, ProgramStartKind) == 0)
            r.startProgram = 1;
    }

    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO) r.sound = 1;
        if (icalproperty* error = icalcomponent_get_first_property(alarm, ICAL_XLICERROR_PROPERTY)) {
            // Something of the alarm could not be read; the alarm goes with it.
            const std::string what = errorInOwnWords(icalproperty_get_xlicerror(error), language);
            result.notes.push_back(say(IcsAlarmUnreadable, language, what.c_str()));
            continue;
        }
        icalproperty* triggerProperty = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!triggerProperty) continue;
        const icaltriggertype trigger = icalproperty_get_trigger(triggerProperty);
        icalparameter* related = icalproperty_get_first_parameter(triggerProperty, ICAL_RELATED_PARAMETER);
        const bool fromStart = !related || icalparameter_get_related(related) != ICAL_RELATED_END;
        const int seconds = icaldurationtype_as_int(trigger.duration);
        const bool relative = icaltime_is_null_time(trigger.time);
        if (relative && fromStart && seconds == 0) continue;  // every event is shown at its time
        if (relative && fromStart && seconds == -Hour && r.wholeDay == 0)
            r.warnHourBefore = 1;
        else if (relative && fromStart && seconds == -Day && !isWeekly(r))
            r.warnDayBefore = 1;
        else
            result.notes.push_back(say(IcsAlarmDropped, language, triggerText(trigger).c_str()));
    }

    EditorVerdict verdict = checkEditedEvent(r, language);
    for (std::string& message : verdict.messages) result.notes.push_back(std::move(message));
    if (!verdict.store) return skip(result.notes.back());
    result.record = r;
    return result;
}

namespace {

// The components the import reads; any other is passed over whole.
enum class Kind { Calendar, Event, Alarm, Zone, Observance };

// A property the mapping reads, as libical is handed it. All others are not
// handed on at all: they cannot cost the event, nor any time in libical.
struct Wanted {
    const char* name;
    bool text = false;  // TEXT: an empty value is an empty text, and is not handed on
    bool list = false;  // a list of dates: at most MaxIcsValues of them
    // The value types a VALUE parameter may name, separated by commas (libical
    // records any other without telling); none: the parameter is dropped.
    std::string_view types = {};
};
constexpr std::string_view Dates = "DATE-TIME,DATE";
constexpr Wanted EventProperties[] = {
    {"DTSTART", false, false, Dates},  {"RRULE", false, false, "RECUR"},
    {"EXRULE", false, false, "RECUR"}, {"EXDATE", false, true, Dates},
    {"RDATE", false, true, "DATE-TIME,DATE,PERIOD"}, {"RECURRENCE-ID", false, false, Dates},
    {"STATUS"}, {"SUMMARY", true}, {KindProperty, true}};
constexpr Wanted AlarmProperties[] = {{"ACTION"}, {"TRIGGER", false, false, "DURATION,DATE-TIME"}};
constexpr Wanted ZoneProperties[] = {{"TZID", true}};
constexpr Wanted ObservanceProperties[] = {{"DTSTART", false, false, Dates},
                                           {"TZOFFSETFROM", false, false, "UTC-OFFSET"},
                                           {"TZOFFSETTO", false, false, "UTC-OFFSET"},
                                           {"RRULE", false, false, "RECUR"},
                                           {"RDATE", false, true, "DATE-TIME,DATE,PERIOD"}};

// Whether the VALUE parameter `parameter` ("VALUE=...") names one of `types`.
bool allowedType(std::string_view parameter, std::string_view types) {
    std::string_view type = parameter.substr(parameter.find('=') + 1);
    if (type.size() >= 2 && type.front() == '"' && type.back() == '"') type = type.substr(1, type.size() - 2);
    for (std::string_view rest = types;;) {
        const std::size_t comma = rest.find(',');
        if (equalsNoCase(type, rest.substr(0, comma))) return true;
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
    }
}

template <std::size_t N>
const Wanted* find(const Wanted (&list)[N], std::string_view name) {
    for (const Wanted& w : list)
        if (equalsNoCase(name, w.name)) return &w;
    return nullptr;
}

const Wanted* wanted(Kind kind, std::string_view name) {
    switch (kind) {
    case Kind::Event: return find(EventProperties, name);
    case Kind::Alarm: return find(AlarmProperties, name);
    case Kind::Zone: return find(ZoneProperties, name);
    case Kind::Observance: return find(ObservanceProperties, name);
    case Kind::Calendar: break;
    }
    return nullptr;
}

// What libical's working out of the offset changes of the VTIMEZONEs of one
// file may cost, in years of observances: it steps through every year of an
// observance's rule (at some microseconds a step, through ICU) up to the year
// an event asks for, once for each zone an event uses. A zone with two rules
// from 1601, as some programs write them, costs 1000.
constexpr long MaxZoneYears = 20000;
constexpr int LastZoneYear = 2100;  // beyond the last year of the editor

constexpr std::size_t NoteSummarySize = 200;  // bytes of the summary that names an event in a note

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// The first line of a component that could not be read.
struct Fault {
    int line = 0;  // 0: none
    std::string reason;  // empty while it is libical's, to be looked up in the component
    std::string property, value, parameters;  // of the line libical refused
};

// One component handed line by line to a libical parser of its own.
class Feed {
public:
    Feed(const char* kind, int line) : parser_(icalparser_new()), kind_(kind), line_(line) {
        add(std::string("BEGIN:") + kind);
    }
    ~Feed() { icalparser_free(parser_); }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    int line() const { return line_; }
    const Fault& fault() const { return fault_; }

    void fail(int line, std::string reason) {
        if (fault_.line != 0) return;
        fault_.line = line;
        fault_.reason = std::move(reason);
    }
    void child(const char* what, const char* kind) { add(std::string(what) + ":" + kind); }
    void property(std::string line, int number, std::string_view name, std::string_view value,
                  std::string parameters) {
        add(std::move(line));
        if (icalparser_get_state(parser_) != ICALPARSER_ERROR || fault_.line != 0) return;
        fault_.line = number;
        fault_.property = name;
        fault_.value = shortText(trimmed(value));
        fault_.parameters = shortText(parameters);
    }
    // The component; an error libical left in it unseen (it records some
    // without saying so) makes it one that cannot be read, from its BEGIN.
    Component finish(int language) {
        Component done(add(std::string("END:") + kind_));
        if (done && fault_.line == 0)
            if (icalproperty* error = firstError(done.get()))
                fail(line_, errorInOwnWords(icalproperty_get_xlicerror(error), language));
        return done;
    }

    // The fault in the program's words; a fault of libical's is named by the
    // first error libical left in the component (or in one of its children),
    // which is the one of that line: the lines before it gave none.
    std::string reason(icalcomponent* c, int language) const {
        if (!fault_.reason.empty()) return fault_.reason;
        icalproperty* error = c ? firstError(c) : nullptr;
        icalparameter* type = error ? icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER) : nullptr;
        switch (type ? icalparameter_get_xlicerrortype(type) : ICAL_XLICERRORTYPE_NONE) {
        case ICAL_XLICERRORTYPE_VALUEPARSEERROR:
            return say(IcsUnreadableValue, language, fault_.property.c_str(), fault_.value.c_str());
        case ICAL_XLICERRORTYPE_PARAMETERNAMEPARSEERROR:
        case ICAL_XLICERRORTYPE_PARAMETERVALUEPARSEERROR:
            return say(IcsUnreadableParameter, language, fault_.property.c_str(), fault_.parameters.c_str());
        default: return say(IcsUnreadableProperty, language, fault_.property.c_str());
        }
    }

private:
    icalcomponent* add(std::string line) { return icalparser_add_line(parser_, line.data()); }

    // In the component or in one of its children (the observances of a zone).
    static icalproperty* firstError(icalcomponent* c) {
        icalproperty* error = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
        for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child && !error;
             child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            error = icalcomponent_get_first_property(child, ICAL_XLICERROR_PROPERTY);
        return error;
    }

    icalparser* parser_;
    const char* kind_;
    int line_;
    Fault fault_;
};

void dropErrors(icalcomponent* c) {
    while (icalproperty* error = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY)) {
        icalcomponent_remove_property(c, error);
        icalproperty_free(error);
    }
}

// Whether libical may work out the changes of this VTIMEZONE: a TZID, and
// observances that recur yearly on at most one month and weekday (and at
// most a week of month days), within what is left of the file's share.
bool usableZone(icalcomponent* zone, long& yearsLeft) {
    icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
    const char* tzid = id ? icalproperty_get_tzid(id) : nullptr;
    if (!tzid || !*tzid) return false;
    long years = 0;
    for (icalcomponent* o = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); o;
         o = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        ++years;
        for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(o, ICAL_RDATE_PROPERTY))
            ++years;
        icalproperty* start = icalcomponent_get_first_property(o, ICAL_DTSTART_PROPERTY);
        const int from = start ? icalproperty_get_dtstart(start).year : 0;
        for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(o, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq != ICAL_YEARLY_RECURRENCE || listSize(rule.by_month, ICAL_BY_MONTH_SIZE) > 1 ||
                listSize(rule.by_day, ICAL_BY_DAY_SIZE) > 1 || listSize(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 7 ||
                !isEmpty(rule.by_second) || !isEmpty(rule.by_minute) || !isEmpty(rule.by_hour) ||
                !isEmpty(rule.by_year_day) || !isEmpty(rule.by_week_no) || !isEmpty(rule.by_set_pos) || rule.rscale)
                return false;
            int to = LastZoneYear;
            if (!icaltime_is_null_time(rule.until)) to = std::min(to, rule.until.year);
            years += std::max(1, to - std::max(from, 0) + 1);
            if (years > yearsLeft) return false;
        }
        if (years > yearsLeft) return false;
    }
    yearsLeft -= years;
    return true;
}

// Goes through the content lines of a text and keeps track of the components
// they open and close, without recursion and with only the components it
// reads on a stack: any other is passed over by counting its BEGINs and ENDs,
// however deep it goes. The first pass hands libical the VTIMEZONEs and keeps
// them by calendar; the second hands it each VEVENT and its VALARMs, maps the
// VEVENT and frees it.
class Walker {
public:
    struct Shared {
        int language = 0;
        std::vector<Component> zones;  // by calendar: a VCALENDAR holding its usable VTIMEZONEs
        long zoneYearsLeft = MaxZoneYears;
        int firstFaultLine = 0;  // the first line of the text that could not be read
        std::string firstFault;
        bool anyFault = false;
        int calendars = 0;
        int readableEvents = 0;
    };

    Walker(bool zonePass, Shared& shared, CalendarImport& out, const RecordSink& take)
        : zonePass_(zonePass), shared_(shared), out_(out), take_(take) {}

    void line(const ContentLine& l) {
        // Only BEGIN and END lines matter where nothing is read.
        if (skipDepth_ > 0 || !reading()) {
            if (!mayBeBeginOrEnd(l.text)) return;
        }
        const LineParts parts = splitLine(l.text);
        const bool named = parts.fault == LineParts::Fault::None;
        const bool begin = named && equalsNoCase(parts.name, "BEGIN");
        const bool end = named && equalsNoCase(parts.name, "END");
        if (skipDepth_ > 0) {
            if (begin) ++skipDepth_;
            if (end) --skipDepth_;
            return;
        }
        if (reading()) {
            if (std::string reason = lineFault(l, parts); !reason.empty()) {
                fault(l.number, std::move(reason));
                if (!begin && !end) return;
            }
        }
        if (begin)
            open(trimmed(parts.value), l.number);
        else if (end)
            close(trimmed(parts.value), l.number);
        else if (reading())
            property(l, parts);
    }

    void finish() {
        if (frames_.empty()) return;
        // The innermost component the file ends in is told.
        for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
            if (frame->kind == Kind::Event) {
                if (!zonePass_) {
                    alarm_.reset();
                    event_->fail(event_->line(), say(IcsEndsEarly, shared_.language, "VEVENT"));
                    finishEvent();
                }
                return;
            }
        }
        if (!zonePass_) {
            const Frame& calendar = frames_.front();
            std::string reason = say(IcsEndsEarly, shared_.language, "VCALENDAR");
            fileFault(calendar.line, reason);
            out_.notes.push_back({calendar.line, "", false, std::move(reason)});
        }
    }

private:
    struct Frame {
        Kind kind;
        const char* name;
        int line;
    };

    static bool mayBeBeginOrEnd(const std::string& text) {
        return !text.empty() && (text[0] == 'B' || text[0] == 'b' || text[0] == 'E' || text[0] == 'e');
    }

    // Whether the lines of the innermost component are read in this pass.
    bool reading() const {
        if (frames_.empty()) return !zonePass_;
        switch (frames_.back().kind) {
        case Kind::Calendar:
        case Kind::Event:
        case Kind::Alarm: return !zonePass_;
        case Kind::Zone:
        case Kind::Observance: return zonePass_;
        }
        return false;
    }

    std::string lineFault(const ContentLine& l, const LineParts& parts) const {
        const int language = shared_.language;
        if (l.tooLong) return say(IcsLineTooLong, language);
        if (std::memchr(l.text.data(), '\0', l.text.size())) return say(IcsZeroByte, language);
        switch (parts.fault) {
        case LineParts::Fault::None: return {};
        case LineParts::Fault::TooManyParameters:
            return say(IcsTooManyParameters, language, shortText(parts.name).c_str());
        case LineParts::Fault::NoName:
        case LineParts::Fault::NoValue: break;
        }
        return say(IcsDamagedLine, language, shortText(l.text).c_str());
    }

    // A line that could not be read, charged to the component it stands in.
    void fault(int line, std::string reason) {
        if (frames_.empty()) return fileFault(line, std::move(reason));
        switch (frames_.back().kind) {
        case Kind::Calendar: return fileFault(line, std::move(reason));
        case Kind::Event:
            if (event_) event_->fail(line, std::move(reason));
            return;
        case Kind::Alarm:
            if (alarm_) alarm_->fail(line, std::move(reason));
            return;
        case Kind::Zone:
        case Kind::Observance:
            if (zone_) zone_->fail(line, std::move(reason));
            return;
        }
    }

    void fileFault(int line, std::string reason) {
        if (shared_.anyFault && shared_.firstFaultLine <= line) return;
        shared_.anyFault = true;
        shared_.firstFaultLine = line;
        shared_.firstFault = std::move(reason);
    }

    void skip() { skipDepth_ = 1; }

    void open(std::string_view name, int line) {
        const int language = shared_.language;
        if (frames_.empty()) {
            if (equalsNoCase(name, "VCALENDAR")) {
                frames_.push_back({Kind::Calendar, "VCALENDAR", line});
                ++calendar_;
                if (!zonePass_) ++shared_.calendars;
            } else if (equalsNoCase(name, "VEVENT")) {
                startEvent(line);
                if (event_) event_->fail(line, say(IcsOutsideCalendar, language, "VEVENT"));
            } else {
                if (!zonePass_) fileFault(line, say(IcsOutsideCalendar, language, shortText(name).c_str()));
                skip();
            }
            return;
        }
        switch (frames_.back().kind) {
        case Kind::Calendar:
            if (equalsNoCase(name, "VEVENT"))
                startEvent(line);
            else if (equalsNoCase(name, "VTIMEZONE")) {
                frames_.push_back({Kind::Zone, "VTIMEZONE", line});
                if (zonePass_) zone_ = std::make_unique<Feed>("VTIMEZONE", line);
            } else
                skip();
            return;
        case Kind::Event:
            if (equalsNoCase(name, "VALARM")) {
                frames_.push_back({Kind::Alarm, "VALARM", line});
                if (!zonePass_ && countPart(line)) alarm_ = std::make_unique<Feed>("VALARM", line);
            } else {
                // An event begun inside an event: the first one lacks its
                // END, and neither can be read as written. Said, not lost.
                if (equalsNoCase(name, "VEVENT") && event_) event_->fail(line, say(IcsNested, language, "VEVENT"));
                skip();
            }
            return;
        case Kind::Zone:
            if (equalsNoCase(name, "STANDARD") || equalsNoCase(name, "DAYLIGHT")) {
                const char* kind = equalsNoCase(name, "STANDARD") ? "STANDARD" : "DAYLIGHT";
                frames_.push_back({Kind::Observance, kind, line});
                if (zone_) zone_->child("BEGIN", kind);
            } else
                skip();
            return;
        case Kind::Alarm:
        case Kind::Observance: skip(); return;
        }
    }

    void startEvent(int line) {
        frames_.push_back({Kind::Event, "VEVENT", line});
        if (!zonePass_) {
            event_ = std::make_unique<Feed>("VEVENT", line);
            alarms_.clear();
            eventParts_ = 0;
        }
    }

    void close(std::string_view name, int line) {
        if (frames_.empty()) {
            if (!zonePass_) fileFault(line, say(IcsDamagedLine, shared_.language, ("END:" + shortText(name)).c_str()));
            return;
        }
        const Frame frame = frames_.back();
        if (!equalsNoCase(name, frame.name)) {
            if (reading())
                fault(line, say(IcsWrongEnd, shared_.language, frame.name, shortText(name).c_str()));
            return;
        }
        frames_.pop_back();
        switch (frame.kind) {
        case Kind::Calendar: break;
        case Kind::Event:
            if (!zonePass_) finishEvent();
            break;
        case Kind::Alarm:
            if (!zonePass_) finishAlarm();
            break;
        case Kind::Zone:
            if (zonePass_) finishZone();
            break;
        case Kind::Observance:
            if (zone_) zone_->child("END", frame.name);
            break;
        }
    }

    void property(const ContentLine& l, const LineParts& parts) {
        if (frames_.empty()) return fileFault(l.number, say(IcsDamagedLine, shared_.language, shortText(l.text).c_str()));
        const Kind kind = frames_.back().kind;
        const Wanted* w = wanted(kind, parts.name);
        if (!w) return;  // nothing the mapping reads
        const int language = shared_.language;
        const std::string name(w->name);
        const std::size_t paramsAt = parts.name.size() + 1;
        const std::size_t valueAt = static_cast<std::size_t>(parts.value.data() - l.text.data());
        const std::string parameters = valueAt > paramsAt ? l.text.substr(paramsAt, valueAt - 1 - paramsAt) : "";
        if (parts.badParameter)
            return fault(l.number, say(IcsUnreadableParameter, language, name.c_str(), shortText(parameters).c_str()));
        if (trimmed(parts.value).empty()) {
            // An empty text is a text (RFC 5545 allows it): the same as none.
            if (w->text) return;
            return fault(l.number, say(IcsUnreadableValue, language, name.c_str(), ""));
        }
        if (w->list && std::count(parts.value.begin(), parts.value.end(), ',') >= MaxIcsValues)
            return fault(l.number, say(IcsTooManyValues, language, name.c_str()));

        std::string_view valueType = w->types.empty() ? std::string_view() : parts.valueType;
        if (!valueType.empty() && !allowedType(valueType, w->types))
            return fault(l.number, say(IcsUnreadableParameter, language, name.c_str(), shortText(valueType).c_str()));

        // The line as libical gets it: the name and the parameters the
        // mapping reads, then the value.
        std::string fed = name;
        std::string kept;
        for (std::string_view p : {valueType, parts.tzid, parts.related})
            if (!p.empty()) {
                fed += ';';
                fed += p;
                if (!kept.empty()) kept += ';';
                kept += p;
            }
        fed += ':';
        fed += parts.value;
        if (kind == Kind::Event || kind == Kind::Alarm) {
            if (!countPart(l.number)) return;
        }
        Feed* feed = kind == Kind::Event ? event_.get() : kind == Kind::Alarm ? alarm_.get() : zone_.get();
        if (feed) feed->property(std::move(fed), l.number, name, parts.value, std::move(kept));
    }

    // Counts one more property or alarm of the event read; false (and the
    // event cannot be read) beyond MaxIcsEventParts, so that what libical
    // holds of it stays small whatever the file puts in.
    bool countPart(int line) {
        if (++eventParts_ <= MaxIcsEventParts) return true;
        if (event_) event_->fail(line, say(IcsTooManyParts, shared_.language));
        return false;
    }

    void finishAlarm() {
        if (!alarm_) return;
        Component alarm = alarm_->finish(shared_.language);
        if (alarm && alarm_->fault().line != 0) {
            // The alarm goes, and the mapping says why in the program's words.
            const std::string reason =
                say(IcsInLine, shared_.language, alarm_->fault().line, alarm_->reason(alarm.get(), shared_.language).c_str());
            dropErrors(alarm.get());
            icalcomponent_add_property(alarm.get(), icalproperty_new_xlicerror(reason.c_str()));
        }
        if (alarm) alarms_.push_back(std::move(alarm));
        alarm_.reset();
    }

    void finishEvent() {
        if (!event_) return;
        const int language = shared_.language;
        Component event = event_->finish(language);
        const int line = event_->line();
        if (!event) {
            event_.reset();
            return;
        }
        for (Component& alarm : alarms_) icalcomponent_add_component(event.get(), alarm.release());
        alarms_.clear();
        const char* text = icalcomponent_get_summary(event.get());
        // Each note names the event by its summary, which may be long.
        const std::string summary = shortText(text ? text : "", NoteSummarySize);
        if (const Fault& f = event_->fault(); f.line != 0) {
            const std::string reason = event_->reason(event.get(), language);
            fileFault(f.line, reason);
            out_.notes.push_back({line, summary, true,
                                  f.line == line ? reason : say(IcsInLine, language, f.line, reason.c_str())});
            ++out_.skipped;
            event_.reset();
            return;
        }
        event_.reset();
        ++shared_.readableEvents;
        icalcomponent* calendar = calendarFor(calendar_);
        icalcomponent_add_component(calendar, event.get());
        VeventResult mapped = veventToRecord(event.get(), language);
        icalcomponent_remove_component(calendar, event.get());
        for (std::string& note : mapped.notes)
            out_.notes.push_back({line, summary, !mapped.record, std::move(note)});
        if (!mapped.record) {
            ++out_.skipped;
            return;
        }
        ++out_.imported;
        if (take_)
            take_(*mapped.record);
        else
            out_.records.push_back(*mapped.record);
    }

    void finishZone() {
        if (!zone_) return;
        Component zone = zone_->finish(shared_.language);
        if (zone_->fault().line != 0) {
            fileFault(zone_->fault().line, zone_->reason(zone.get(), shared_.language));
        } else if (zone && usableZone(zone.get(), shared_.zoneYearsLeft)) {
            if (shared_.zones.size() <= static_cast<std::size_t>(calendar_)) shared_.zones.resize(calendar_ + 1);
            Component& calendar = shared_.zones[calendar_];
            if (!calendar) calendar.reset(icalcomponent_new_vcalendar());
            icalcomponent_add_component(calendar.get(), zone.release());
        }
        zone_.reset();
    }

    // The calendar an event of calendar `index` is mapped in, for its zones.
    icalcomponent* calendarFor(int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < shared_.zones.size() && shared_.zones[index])
            return shared_.zones[index].get();
        if (!noZones_) noZones_.reset(icalcomponent_new_vcalendar());
        return noZones_.get();
    }

    const bool zonePass_;
    Shared& shared_;
    CalendarImport& out_;
    const RecordSink& take_;
    std::vector<Frame> frames_;  // VCALENDAR, VEVENT, VALARM, VTIMEZONE and its observances
    long skipDepth_ = 0;          // levels of a component passed over
    int calendar_ = -1;           // index of the VCALENDAR open or last read
    std::unique_ptr<Feed> event_, alarm_, zone_;
    std::vector<Component> alarms_;  // of the event read
    int eventParts_ = 0;             // its properties handed to libical and its alarms
    Component noZones_;
};

}  // namespace

CalendarImport importCalendar(const CalendarReader& read, int language, const RecordSink& take) {
    CalendarImport out;
    icalerror_set_errors_are_fatal(0);
    Walker::Shared shared;
    shared.language = language;
    for (const bool zonePass : {true, false}) {
        Walker walker(zonePass, shared, out, take);
        LineReader lines(read);
        ContentLine line;
        while (lines.next(line)) walker.line(line);
        if (lines.failed()) {
            CalendarImport failed;
            failed.readFailed = true;
            return failed;
        }
        walker.finish();
    }
    if (shared.readableEvents == 0 && (shared.calendars == 0 || shared.anyFault)) {
        CalendarImport damaged;
        damaged.damaged = true;
        if (shared.anyFault) {
            damaged.damageLine = shared.firstFaultLine;
            damaged.damage = shared.firstFault;
        } else {
            damaged.damage = say(IcsNotACalendar, language);
        }
        return damaged;
    }
    return out;
}

CalendarImport importCalendar(std::string_view text, int language) {
    return importCalendar(textReader(text), language);
}

}  // namespace quillo
