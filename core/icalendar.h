// Events in and out of iCalendar (RFC 5545) through libical: one VEVENT per
// record and back. Decisions only: neither the calendar nor the event file is
// opened here (the text comes in through a reader and goes out as a string);
// only the system's zone files are looked at, by isSystemZone.
#pragma once

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// A stable identity for a record: the same events give the same UID in every
// export, whatever their place in the file; `occurrence` (1 for the first)
// tells identical records apart. The last-shown date, the mark and the
// reserved bytes play no part.
std::string recordUid(const EventRecord& record, int occurrence = 1);

// The VEVENT for one record: SUMMARY from the text, a floating DTSTART (a
// DATE for a whole-day event), the recurrence as an RRULE, the notices as
// DISPLAY alarms one hour or one day ahead, the sound as an AUDIO alarm, and
// X-QUILLO-KIND:PROGRAM-START for an event that starts a program. `stamp` is
// the DTSTAMP. The caller frees the component.
icalcomponent* recordToVevent(const EventRecord& record, const std::string& uid, std::time_t stamp);

// Gives the next record to export into `record`; false after the last.
using RecordSource = std::function<bool(EventRecord& record)>;

// The whole VCALENDAR text for the records that are not marked deleted. Each
// VEVENT is written out as soon as it is made and freed again, so only the
// text grows with the number of records.
std::string exportCalendar(const RecordSource& next, std::time_t stamp);
std::string exportCalendar(const std::vector<EventRecord>& records, std::time_t stamp);

// What became of one VEVENT: the record it gave, if any, and what the user
// is told about it: why it was left out, or what was changed to fit.
struct VeventResult {
    std::optional<EventRecord> record;
    std::vector<std::string> notes;
};

// The record for one VEVENT, in the editor's normal form and passing the
// editor's checks, or nothing when the event cannot be expressed as one.
// Notes are in `language` (0 German, 1 English). A zoned start is converted
// to local time (TZ): by the VTIMEZONE of its TZID in the VEVENT's calendar,
// or else by the system's zone of that name (isSystemZone); any other TZID
// is taken as local time and no file is looked for under its name.
VeventResult veventToRecord(icalcomponent* vevent, int language);

// Whether `name` is a zone of the system's time zone database: a relative
// name of plain parts (no "." or "..", no leading "/") whose file in libical's
// zone directory is a regular TZif file.
bool isSystemZone(std::string_view name);

// One event of an imported file that the user is told about.
struct ImportNote {
    int line = 0;          // where its BEGIN:VEVENT stands, from 1
    std::string summary;   // its SUMMARY as the file has it (a long one cut after 200 bytes)
    bool skipped = false;  // true: not imported
    std::string reason;
};

struct CalendarImport {
    bool readFailed = false;  // the text could not be read: nothing may be imported
    bool damaged = false;     // nothing readable in it: nothing may be imported
    int damageLine = 0;       // 0: the damage has no one line
    std::string damage;       // what is wrong there
    std::vector<EventRecord> records;  // in file order (unless they went to a sink)
    std::vector<ImportNote> notes;     // in file order
    int imported = 0;  // records made
    int skipped = 0;   // VEVENTs left out
};

// Reads up to `size` bytes of the text from byte `offset` on into `out` and
// gives how many it read (fewer only at the end of the text), or -1 when the
// text cannot be read.
using CalendarReader = std::function<long(std::uint64_t offset, char* out, std::size_t size)>;

// A reader of a text held whole (which must outlive it).
inline CalendarReader textReader(std::string_view text) {
    return [text](std::uint64_t offset, char* out, std::size_t size) -> long {
        if (offset >= text.size()) return 0;
        const std::size_t n = std::min(size, text.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, text.data() + offset, n);
        return static_cast<long>(n);
    };
}

// Takes each record of an import as it is made.
using RecordSink = std::function<void(const EventRecord& record)>;

// Reads an iCalendar text and maps every VEVENT of its VCALENDARs, one VEVENT
// at a time: the text is read in pieces, twice (the VTIMEZONEs first, so an
// event finds its zone wherever the file defines it), and only one VEVENT is
// held by libical at any time. A VEVENT that cannot be read (a line that is no
// property, a value libical cannot parse, a line longer than MaxIcsLine, a
// property with more than MaxIcsParameters parameters, more than
// MaxIcsEventParts properties and alarms that the mapping reads, the end of
// the file inside it) is left out and told with the line where it fails; what cannot
// be read in one of its alarms costs only that alarm. Only a text in which
// nothing can be read (no VCALENDAR, or no VEVENT that can be read while
// something could not be) is damaged, with the first line that failed.
// Properties that the mapping does not use are not handed to libical at all.
// Records go to `take` where one is given, else into `records`.
CalendarImport importCalendar(const CalendarReader& read, int language, const RecordSink& take = {});
CalendarImport importCalendar(std::string_view text, int language);

inline constexpr std::size_t MaxIcsLine = 1 << 20;  // bytes of one unfolded line
inline constexpr int MaxIcsParameters = 1000;         // of one property
inline constexpr int MaxIcsValues = 1000;             // of one list of dates
inline constexpr int MaxIcsEventParts = 10000;        // properties read and alarms of one VEVENT

// Texts of the import's notes and of the damage report.
inline constexpr Text IcsNotACalendar{"keine iCalendar-Datei (kein VCALENDAR)",
                                      "not an iCalendar file (no VCALENDAR)"};
inline constexpr Text IcsDamagedLine{"kann die Zeile nicht lesen: \"%s\"", "cannot read the line: \"%s\""};
inline constexpr Text IcsEndsEarly{"die Datei endet mitten in einem %s", "the file ends inside a %s"};
inline constexpr Text IcsZeroByte{"ein Nullbyte in der Zeile", "a zero byte in the line"};
inline constexpr Text IcsNested{"%s beginnt in einem anderen, dem sein END fehlt",
                                 "%s begins inside another one, which lacks its END"};
inline constexpr Text IcsOutsideCalendar{"%s steht außerhalb eines VCALENDAR", "%s stands outside a VCALENDAR"};
inline constexpr Text IcsLineTooLong{"die Zeile ist länger als 1 MB", "the line is longer than 1 MB"};
inline constexpr Text IcsTooManyParameters{"%s hat mehr als 1000 Parameter", "%s has more than 1000 parameters"};
inline constexpr Text IcsTooManyValues{"%s hat mehr als 1000 Werte", "%s has more than 1000 values"};
inline constexpr Text IcsTooManyParts{"mehr als 10000 Eigenschaften und Erinnerungen",
                                      "more than 10000 properties and alarms"};
inline constexpr Text IcsUnreadableValue{"der Wert von %s ist nicht lesbar: \"%s\"",
                                         "the value of %s cannot be read: \"%s\""};
inline constexpr Text IcsUnreadableParameter{"ein Parameter von %s ist nicht lesbar: \"%s\"",
                                             "a parameter of %s cannot be read: \"%s\""};
inline constexpr Text IcsUnreadableProperty{"%s ist nicht lesbar", "%s cannot be read"};
inline constexpr Text IcsUnreadable{"etwas darin ist nicht lesbar", "something in it cannot be read"};
inline constexpr Text IcsWrongEnd{"%s endet mit END:%s", "%s ends with END:%s"};
inline constexpr Text IcsInLine{"Zeile %d: %s", "line %d: %s"};

inline constexpr Text IcsNoStart{"hat keinen Beginn (DTSTART)", "has no start (DTSTART)"};
inline constexpr Text IcsBadStart{"der Beginn %s ist kein Datum", "the start %s is not a date"};
inline constexpr Text IcsYearOutside{"das Jahr %d liegt nicht in 1996..2099", "the year %d lies outside 1996..2099"};
inline constexpr Text IcsOneOccurrence{"ändert nur einen Termin einer Serie (RECURRENCE-ID)",
                                       "changes one occurrence of a series (RECURRENCE-ID)"};
inline constexpr Text IcsCancelled{"ist abgesagt (STATUS:CANCELLED)", "is cancelled (STATUS:CANCELLED)"};
inline constexpr Text IcsSeveralRules{"hat mehrere Wiederholungsregeln", "has several recurrence rules"};
inline constexpr Text IcsEnds{"die Wiederholung endet (COUNT oder UNTIL)", "the recurrence ends (COUNT or UNTIL)"};
inline constexpr Text IcsInterval{"wiederholt sich in größeren Abständen (INTERVAL=%d)",
                                  "repeats at longer intervals (INTERVAL=%d)"};
inline constexpr Text IcsMonthlyWeekdays{"Wochentage in einer monatlichen Regel (BYDAY)",
                                         "weekdays in a monthly rule (BYDAY)"};
inline constexpr Text IcsSeveralMonthDays{"mehrere Tage in einer monatlichen Regel (BYMONTHDAY)",
                                          "several days in a monthly rule (BYMONTHDAY)"};
inline constexpr Text IcsMonthDayFromEnd{"Tag vom Monatsende gezählt (BYMONTHDAY=%d)",
                                         "a day counted from the end of the month (BYMONTHDAY=%d)"};
inline constexpr Text IcsNumberedWeekday{"ein gezählter Wochentag (BYDAY)", "a numbered weekday (BYDAY)"};
inline constexpr Text IcsRulePart{"die Regel hat einen Teil, den Quillo! nicht kennt (%s)",
                                  "the rule has a part Quillo! cannot keep (%s)"};
inline constexpr Text IcsFrequency{"wiederholt sich öfter als täglich (%s)", "repeats more often than daily (%s)"};
inline constexpr Text IcsExdate{"hat ausgelassene Termine (EXDATE)", "has left-out occurrences (EXDATE)"};
inline constexpr Text IcsRdate{"hat zusätzliche Termine (RDATE)", "has added occurrences (RDATE)"};
inline constexpr Text IcsExrule{"hat eine Ausschlussregel (EXRULE)", "has an exclusion rule (EXRULE)"};
inline constexpr Text IcsShiftedDay{"der Tag fällt in Ortszeit nicht mehr auf einen Monatstag",
                                    "in local time the day no longer falls on a day of the month"};
inline constexpr Text IcsZoneConverted{"Zeitzone %s in Ortszeit umgerechnet: %s",
                                       "time zone %s converted to local time: %s"};
inline constexpr Text IcsUnknownZone{"unbekannte Zeitzone %s, als Ortszeit genommen",
                                     "unknown time zone %s, taken as local time"};
inline constexpr Text IcsTextCut{"Text auf 79 Zeichen gekürzt", "text cut to 79 characters"};
inline constexpr Text IcsCharsReplaced{"Zeichen ersetzt, die Codepage 850 nicht kennt",
                                       "characters code page 850 cannot hold replaced"};
inline constexpr Text IcsAlarmDropped{"Erinnerung %s nicht übernommen", "alarm %s not kept"};
inline constexpr Text IcsAlarmUnreadable{"Erinnerung nicht übernommen: %s", "alarm not kept: %s"};

}  // namespace quillo
