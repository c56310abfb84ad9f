// The mapping between records and VEVENTs, both ways, and the reading of
// whole iCalendar files, including files that other programs wrote.
#include "core/icalendar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using namespace quillo::test;

// Local time is Berlin's in every test of this file, daylight saving included.
const bool InBerlin = [] {
    // A namespace-scope initializer runs before main, so the zone stands before a test converts a
    // time. tzset makes the C library take over the new TZ. The converted times expected below,
    // such as 08:00 UTC on 1 April becoming 10:00, depend on it.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// 20819 days of 86400 seconds after the epoch. A constant in place of the clock keeps the exported
// text the same from run to run.
constexpr std::time_t Stamp = 1798761600;  // 2027-01-01 00:00 UTC

// Reduces a serialized VEVENT to the lines that depend on the record's content, joined with plain
// newlines. The BEGIN and END lines are compared in full, so those of a nested VALARM stay in the
// result and the alarm cases can check them.
std::string withoutIdentity(const std::string& ical) {
    std::istringstream in(ical);
    std::string line, out;
    while (std::getline(in, line)) {
        // getline splits at the newline and leaves the carriage return of a CRLF ending on the
        // line. Unless it goes first, the comparisons with "BEGIN:VEVENT" and "END:VEVENT" would
        // not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("UID:") || line.starts_with("DTSTAMP:") || line == "BEGIN:VEVENT" ||
            line == "END:VEVENT")
            continue;
        out += line + "\n";
    }
    return out;
}

// Builds the VEVENT of one record and gives back its comparable text. Both libical results belong
// to this function: the "_r" call returns a malloc'ed string for free, and the component goes back
// through icalcomponent_free.
std::string veventText(const EventRecord& r) {
    icalcomponent* event = recordToVevent(r, "x", Stamp);
    char* text = icalcomponent_as_ical_string_r(event);
    // The text is copied into a std::string here, so the buffer can be freed before the function
    // returns.
    std::string out = withoutIdentity(text);
    std::free(text);
    icalcomponent_free(event);
    return out;
}

// Changes a copy of the record and returns it, so a table entry can set extra fields inside an
// initializer list. The change is a plain function pointer, which a lambda converts to only when
// it captures nothing.
EventRecord with(EventRecord r, void (*change)(EventRecord&)) {
    change(r);
    return r;
}

// The whole remaining text is compared, so a missing, added or reordered property fails the case
// as surely as a wrong value.
TEST(IcalendarExport, EachKindOfRecordAsAVevent) {
    struct Case {
        const char* shows;
        EventRecord record;
        const char* vevent;
    };
    // Recurring records carry no year, so their expected starts are the first fitting dates from
    // 1996 on. 1 January 1996 was a Monday and weekdays count from 0 for Sunday: days {5, 3} give
    // BYDAY=WE,FR in week order and a start on Wednesday, 3 January, while {0} starts on Sunday, 7
    // January. In the code page 850 text, \x81 is ü, \x84 ä, \x94 ö, \x99 Ö and \xe1 ß.
    const Case cases[] = {
        {"a one-time event at a time of day: floating local start", oneTime("Zahnarzt", 5, 3, 2027, 14, 30),
         "DTSTART:20270305T143000\nSUMMARY:Zahnarzt\n"},
        {"a whole-day event starts on a DATE", wholeDay(oneTime("Umzug", 1, 8, 2027)),
         "DTSTART;VALUE=DATE:20270801\nSUMMARY:Umzug\n"},
        {"yearly on 29 February: from the leap year 1996", wholeDay(yearly("Schalttag", 29, 2)),
         "DTSTART;VALUE=DATE:19960229\nRRULE:FREQ=YEARLY\nSUMMARY:Schalttag\n"},
        {"monthly on the 31st", monthly("Miete", 31, 8, 0),
         "DTSTART:19960131T080000\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31\nSUMMARY:Miete\n"},
        {"weekly: its days, starting on the first of them in 1996", weekly("Chor", {5, 3}, 19, 0),
         "DTSTART:19960103T190000\nRRULE:FREQ=WEEKLY;BYDAY=WE,FR\nSUMMARY:Chor\n"},
        {"weekly on Sunday only", weekly("Kirche", {0}, 10, 0),
         "DTSTART:19960107T100000\nRRULE:FREQ=WEEKLY;BYDAY=SU\nSUMMARY:Kirche\n"},
        {"the text from code page 850 to UTF-8", oneTime("M\x81ller \x84\x94\x99\xe1", 1, 1, 2027, 9, 0),
         "DTSTART:20270101T090000\nSUMMARY:Müller äöÖß\n"},
        {"the notices and the beep as alarms",
         with(oneTime("Zug", 2, 2, 2027, 7, 15),
              [](EventRecord& r) { r.warnHourBefore = r.warnDayBefore = r.sound = 1; }),
         "DTSTART:20270202T071500\nSUMMARY:Zug\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT1H\nDESCRIPTION:Zug\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-P1D\nDESCRIPTION:Zug\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:PT0S\nEND:VALARM\n"},
        {"a program start keeps its kind",
         with(weekly("xclock", {1}, 8, 0), [](EventRecord& r) { r.startProgram = 1; }),
         "DTSTART:19960101T080000\nRRULE:FREQ=WEEKLY;BYDAY=MO\nSUMMARY:xclock\nX-QUILLO-KIND:PROGRAM-START\n"},
    };
    for (const Case& c : cases) {
        // The case's description is added to any failure message inside this loop body, since a
        // failing line number alone would not tell which table entry it was.
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(veventText(c.record), c.vevent);
    }
}

// Checks what enters a UID and what does not: the last-shown date leaves it unchanged, one
// minute's difference in the start changes it, and equal records within one export are told apart
// by a running number.
TEST(IcalendarExport, UidsAreStableAndTellIdenticalRecordsApart) {
    EventRecord a = oneTime("Zahnarzt", 5, 3, 2027, 14, 30);
    // Same record, but with the last-shown fields filled. If they entered the UID, showing an
    // event would give it a new identity in the next export.
    EventRecord shown = a;
    shown.lastDay = 5;
    shown.lastMonth = 3;
    shown.lastYear = 2027;
    EXPECT_EQ(recordUid(a), recordUid(shown));
    EXPECT_NE(recordUid(a), recordUid(oneTime("Zahnarzt", 5, 3, 2027, 14, 31)));

    // The marked copy stands between the two live ones. It must neither be written nor use up a
    // number, so the second live copy gets number 2 and a number 3 does not occur.
    EventRecord marked = a;
    marked.deleted = 1;
    const std::string text = exportCalendar({a, marked, a}, Stamp);
    // The line end is part of the search text, so a longer UID that merely begins with the
    // expected one does not count as a match.
    EXPECT_NE(text.find("UID:" + recordUid(a) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("UID:" + recordUid(a, 2) + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("UID:" + recordUid(a, 3)), std::string::npos) << "a marked record is not exported";
}

std::string calendarOf(const std::string& vevent) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n" + vevent +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Events that fit a record, exactly or with a loss. A loss must leave one note behind with skipped
// false, and an exact fit must leave none.
TEST(IcalendarImport, VeventsThatBecomeRecords) {
    struct Case {
        const char* shows;
        const char* vevent;
        EventRecord record;
        const char* note;  // "" for none
    };
    // Where a rule names no day, the start supplies it: 5 January 2027 is a Tuesday, hence weekday
    // 2. Alarm times count by length and not by spelling, so -PT60M is the one-hour notice and
    // -PT24H the one-day notice. Monday 20:00 in New York is Tuesday 02:00 in Berlin, so
    // BYDAY=MO,FR moves on to {2, 6}. A three-byte UTF-8 character without a place in code page
    // 850 becomes a single '?'. If the cut at 79 leaves a blank at the end, that blank goes too
    // and 78 characters remain.
    const Case cases[] = {
        {"a floating start", "DTSTART:20270305T143000\r\nSUMMARY:Zahnarzt\r\n", oneTime("Zahnarzt", 5, 3, 2027, 14, 30),
         ""},
        {"a DATE start is a whole day", "DTSTART;VALUE=DATE:20270801\r\nSUMMARY:Umzug\r\n",
         wholeDay(oneTime("Umzug", 1, 8, 2027)), ""},
        {"yearly keeps day and month", "DTSTART;VALUE=DATE:19800229\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Jan\r\n",
         wholeDay(yearly("Jan", 29, 2)), ""},
        {"monthly takes BYMONTHDAY", "DTSTART:20270105T080000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=7\r\nSUMMARY:M\r\n",
         monthly("M", 7, 8, 0), ""},
        {"monthly without BYMONTHDAY takes the start's day", "DTSTART:20270105T080000\r\nRRULE:FREQ=MONTHLY\r\nSUMMARY:M\r\n",
         monthly("M", 5, 8, 0), ""},
        {"weekly takes BYDAY", "DTSTART:20270104T190000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH,SU\r\nSUMMARY:W\r\n",
         weekly("W", {1, 4, 0}, 19, 0), ""},
        {"weekly without BYDAY takes the start's weekday", "DTSTART:20270105T190000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:W\r\n",
         weekly("W", {2}, 19, 0), ""},
        {"daily is every weekday", "DTSTART:20270105T060000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:D\r\n",
         weekly("D", {0, 1, 2, 3, 4, 5, 6}, 6, 0), ""},
        {"alarms one hour and one day ahead and an AUDIO alarm",
         "DTSTART:20270202T071500\r\nSUMMARY:Zug\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT60M\r\n"
         "DESCRIPTION:x\r\nEND:VALARM\r\nBEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-PT24H\r\nEND:VALARM\r\n"
         "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:PT0S\r\nEND:VALARM\r\n",
         with(oneTime("Zug", 2, 2, 2027, 7, 15), [](EventRecord& r) { r.warnHourBefore = r.warnDayBefore = r.sound = 1; }),
         ""},
        {"an alarm at another time is dropped and said so",
         "DTSTART:20270202T071500\r\nSUMMARY:Zug\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
         "DESCRIPTION:x\r\nEND:VALARM\r\n",
         oneTime("Zug", 2, 2, 2027, 7, 15), "alarm -PT15M not kept"},
        {"a program start by its property", "DTSTART:20270202T071500\r\nSUMMARY:xclock\r\nX-QUILLO-KIND:PROGRAM-START\r\n",
         with(oneTime("xclock", 2, 2, 2027, 7, 15), [](EventRecord& r) { r.startProgram = 1; }), ""},
        {"UTF-8 to code page 850", "DTSTART:20270101T090000\r\nSUMMARY:Müller äöÖß\r\n",
         oneTime("M\x81ller \x84\x94\x99\xe1", 1, 1, 2027, 9, 0), ""},
        {"characters code page 850 cannot hold become '?' and are said",
         "DTSTART:20270101T090000\r\nSUMMARY:Flug \xe2\x9c\x88 \xe2\x82\xac\r\n", oneTime("Flug ? ?", 1, 1, 2027, 9, 0),
         "characters code page 850 cannot hold replaced"},
        {"a text longer than 79 bytes is cut and said",
         "DTSTART:20270101T090000\r\nSUMMARY:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxAB\r\n",
         oneTime("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1, 1, 2027, 9, 0),
         "text cut to 79 characters"},
        {"a text cut after a blank keeps no blank at its end, as libical would read it back",
         "DTSTART:20270101T090000\r\nSUMMARY:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx yz\r\n",
         oneTime("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1, 1, 2027, 9, 0), "text cut to 79 characters"},
        {"UTC becomes local time and is said", "DTSTART:20270401T080000Z\r\nSUMMARY:Flug\r\n",
         oneTime("Flug", 1, 4, 2027, 10, 0), "time zone UTC converted to local time: 01.04.2027 10:00"},
        {"a zone of its own becomes local time, with the weekdays it moves to",
         "DTSTART;TZID=America/New_York:20270104T200000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR\r\nSUMMARY:Call\r\n",
         weekly("Call", {2, 6}, 2, 0), "time zone America/New_York converted to local time: 05.01.2027 02:00"},
        {"the local zone is no conversion", "DTSTART;TZID=Europe/Berlin:20270704T200000\r\nSUMMARY:Fest\r\n",
         oneTime("Fest", 4, 7, 2027, 20, 0), ""},
        {"a zone nobody knows is taken as local time", "DTSTART;TZID=Mars/Olympus:20270704T200000\r\nSUMMARY:Fest\r\n",
         oneTime("Fest", 4, 7, 2027, 20, 0), "unknown time zone Mars/Olympus, taken as local time"},
        {"the editor's check: no one-hour notice before 0:xx",
         "DTSTART:20270704T003000\r\nSUMMARY:N\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nDESCRIPTION:x\r\n"
         "END:VALARM\r\n",
         oneTime("N", 4, 7, 2027, 0, 30), "Can't warn one hour before 0:xx o'clock!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const CalendarImport got = importCalendar(calendarOf(c.vevent), 1);
        // The ASSERT lines end the whole test and not just this case, because the code below
        // indexes records[0], which must exist.
        ASSERT_FALSE(got.damaged) << got.damage;
        ASSERT_EQ(got.records.size(), 1u);
        // The text, day and hour are printed beside the comparison to show which field of the
        // record came out differently.
        EXPECT_EQ(got.records[0], c.record) << "text " << recordText(got.records[0]) << " day " << got.records[0].day
                                            << " hour " << int(got.records[0].hour);
        // An empty string has the terminating zero as its first character, so this is false for
        // the cases that expect no note.
        if (*c.note) {
            ASSERT_EQ(got.notes.size(), 1u);
            EXPECT_EQ(got.notes[0].reason, c.note);
            EXPECT_FALSE(got.notes[0].skipped);
            // The note carries the line of BEGIN:VEVENT, the fourth in calendarOf's text, and not
            // the line of the property that caused it.
            EXPECT_EQ(got.notes[0].line, 4);
        } else {
            // The streamed message is evaluated only when the check fails, so notes[0] is not read
            // from an empty vector.
            EXPECT_TRUE(got.notes.empty()) << got.notes[0].reason;
        }
    }
}

// Well-formed events that a record cannot express. They are counted in skipped and explained in
// one note, and the file as a whole does not count as damaged.
TEST(IcalendarImport, VeventsThatCannotBeRecordsAreLeftOutWithTheReason) {
    struct Case {
        const char* vevent;
        const char* reason;
    };
    // 30 February has the form of a date and is therefore refused with the date check's message,
    // while a value that is no date at all counts as damage in the next test. The year limit
    // concerns a one-time event; the yearly event from 1980 in the test above is accepted, as only
    // its day and month are kept. BYDAY=2TU means the second Tuesday, here 12 January 2027.
    const Case cases[] = {
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n", "the recurrence ends (COUNT or UNTIL)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=WEEKLY;UNTIL=20270630T000000Z\r\n", "the recurrence ends (COUNT or UNTIL)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n", "repeats at longer intervals (INTERVAL=2)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU\r\n", "weekdays in a monthly rule (BYDAY)"},
        {"DTSTART:20270112T080000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n", "weekdays in a monthly rule (BYDAY)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15\r\n", "several days in a monthly rule (BYMONTHDAY)"},
        {"DTSTART:20270131T080000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\r\n",
         "a day counted from the end of the month (BYMONTHDAY=-1)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=WEEKLY\r\nEXDATE:20270112T080000\r\n", "has left-out occurrences (EXDATE)"},
        {"DTSTART:20270105T080000\r\nRRULE:FREQ=HOURLY\r\n", "repeats more often than daily (HOURLY)"},
        {"DTSTART:20270105T080000\r\nRECURRENCE-ID:20270105T080000\r\n",
         "changes one occurrence of a series (RECURRENCE-ID)"},
        {"DTSTART:20270105T080000\r\nSTATUS:CANCELLED\r\n", "is cancelled (STATUS:CANCELLED)"},
        {"SUMMARY:no start\r\n", "has no start (DTSTART)"},
        {"DTSTART:21000105T080000\r\n", "the year 2100 lies outside 1996..2099"},
        {"DTSTART;VALUE=DATE:20270230\r\n", "There's no 30th in February!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vevent);
        const CalendarImport got = importCalendar(calendarOf(c.vevent), 1);
        ASSERT_FALSE(got.damaged) << got.damage;
        EXPECT_TRUE(got.records.empty());
        EXPECT_EQ(got.skipped, 1);
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_TRUE(got.notes[0].skipped);
        EXPECT_EQ(got.notes[0].reason, c.reason);
    }
}

// A damaged file yields no records at all, even if a valid start was read before the bad line, and
// the result names the line where the trouble lies.
TEST(IcalendarImport, DamageIsFoundWithItsLine) {
    struct Case {
        const char* shows;
        // A std::string and not a char pointer, because one case holds a zero byte that would end
        // a C string early.
        std::string text;
        int line;
    };
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n";
    const Case cases[] = {
        {"a line with no property name", head + "DTSTART:20270105T080000\r\nthis is no property\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         5},
        {"a value that is no date, after a folded line",
         head + "SUMMARY:a long\r\n  folded text\r\nDTSTART:2027010\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 6},
        {"a file cut off inside an event", head + "DTSTART:20270105T080000\r\n", 3},
        {"no calendar at all", "", 0},
        {"an event outside a calendar", "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nEND:VEVENT\r\n", 1},
        {"a zero byte", head + std::string("SUMMARY:a\0b\r\n", 13) + "END:VEVENT\r\nEND:VCALENDAR\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const CalendarImport got = importCalendar(c.text, 1);
        EXPECT_TRUE(got.damaged);
        EXPECT_EQ(got.damageLine, c.line) << got.damage;
        EXPECT_FALSE(got.damage.empty());
        EXPECT_TRUE(got.records.empty());
    }
}

// A duration in seconds needs a T before the number, as in -PT300S, so this value does not parse.
// The event must still come in, with one note that quotes the value as the file had it.
TEST(IcalendarImport, AnAlarmValueThatCannotBeReadCostsOnlyTheAlarm) {
    // calcurse writes its alarm durations as -P300S.
    const CalendarImport got = importCalendar(
        calendarOf("DTSTART:20270105T080000\r\nSUMMARY:a\r\nBEGIN:VALARM\r\nTRIGGER:-P300S\r\nACTION:DISPLAY\r\n"
                   "END:VALARM\r\n"),
        1);
    ASSERT_FALSE(got.damaged) << got.damage;
    ASSERT_EQ(got.records.size(), 1u);
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_NE(got.notes[0].reason.find("-P300S"), std::string::npos);
}

TEST(IcalendarImport, ALeadingByteOrderMarkIsNoDamage) {
    // The three bytes are the UTF-8 byte order mark. Taken as text, they would stand before
    // BEGIN:VCALENDAR and spoil the first line.
    const CalendarImport got = importCalendar("\xef\xbb\xbf" + calendarOf("DTSTART:20270105T080000\r\nSUMMARY:a\r\n"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    EXPECT_EQ(got.records, std::vector<EventRecord>{oneTime("a", 5, 1, 2027, 8, 0)});
}

// Records that the mapping must carry both ways without loss. Keep new entries within what a
// VEVENT can return: no deletion mark, since marked records are not exported, and no one-hour
// notice on an event that starts before 01:00, since the import drops it with a note. The literal
// "W\x94" "chentlich" is split because a hex escape takes in every hex digit that follows, and c
// is one.
std::vector<EventRecord> everyKind() {
    return {
        oneTime("Einmal", 5, 3, 2027, 14, 30),
        wholeDay(oneTime("Ganzer Tag \x81", 29, 2, 2028)),
        yearly("J\x84hrlich", 29, 2, 12, 0),
        wholeDay(yearly("Geburtstag", 31, 12)),
        monthly("Monatlich", 31, 8, 5),
        wholeDay(monthly("Miete", 1)),
        weekly("W\x94" "chentlich", {1, 3, 5}, 19, 45),
        wholeDay(weekly("Wochenende", {6, 0})),
        with(oneTime("Alles", 2, 2, 2027, 7, 15),
             [](EventRecord& r) { r.warnHourBefore = r.warnDayBefore = r.sound = 1; }),
        with(weekly("xclock", {2}, 8, 0), [](EventRecord& r) { r.startProgram = 1; r.sound = 1; }),
        with(yearly("Vorabend", 24, 12, 18, 0), [](EventRecord& r) { r.warnDayBefore = 1; }),
        // A VEVENT without SUMMARY comes in with an empty text.
        with(oneTime("", 2, 3, 2027, 9, 0), [](EventRecord& r) { r.warnHourBefore = 1; }),
    };
}

// The vectors are compared whole, so the order of the records has to survive as well. Notes must
// be empty too, which shows that the importer saw nothing of its own exporter's output as a loss.
TEST(IcalendarRoundTrip, EveryKindComesBackAsItWas) {
    const std::vector<EventRecord> records = everyKind();
    const CalendarImport got = importCalendar(exportCalendar(records, Stamp), 1);
    ASSERT_FALSE(got.damaged) << got.damage;
    EXPECT_TRUE(got.notes.empty()) << got.notes[0].reason;
    EXPECT_EQ(got.records, records);
}

// ---- Files written by other programs -------------------------------------

std::string fixture(const char* name) {
    std::ifstream in(std::filesystem::path(QUILLO_ICS_FIXTURES) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ExpectedNote {
    int line;
    // True if the event was left out, false if it became a record but lost or changed something on
    // the way.
    bool skipped;
    const char* reason;
};

// Compares the notes in order. An ASSERT leaves only the function it stands in, so after a wrong
// count this helper returns while the calling test goes on.
void expectNotes(const CalendarImport& got, const std::vector<ExpectedNote>& expected) {
    // The loop indexes both vectors with one counter, so their sizes must agree first.
    ASSERT_EQ(got.notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(got.notes[i].reason);
        EXPECT_EQ(got.notes[i].line, expected[i].line);
        EXPECT_EQ(got.notes[i].skipped, expected[i].skipped);
        EXPECT_EQ(got.notes[i].reason, expected[i].reason);
    }
}

TEST(IcalendarFiles, ADesktopCalendarWithItsOwnTimeZoneDefinition) {
    const CalendarImport got = importCalendar(fixture("thunderbird_shape.ics"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    // The dentist's text ends inside a word because it was cut. The limit applies after
    // conversion: it is 79 bytes long here, with each of the three ü as one byte, where UTF-8
    // would need 82.
    const std::vector<EventRecord> expected = {
        with(oneTime("Zahnarzt Dr. M\x81ller: Kontrolle und Reinigung, danach Schl\x81ssel bei J\x81rgen abhol", 12, 3,
                     2027, 14, 30),
             [](EventRecord& r) { r.warnHourBefore = 1; }),
        wholeDay(weekly("M\x81llabfuhr", {2, 5})),
    };
    EXPECT_EQ(got.records, expected);
    EXPECT_EQ(got.skipped, 1);
    expectNotes(got, {{21, false, "text cut to 79 characters"},
                      {37, true, "the recurrence ends (COUNT or UNTIL)"}});
}

TEST(IcalendarFiles, ADesktopCalendarInAnotherTimeZone) {
    const CalendarImport got = importCalendar(fixture("apple_shape.ics"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    // New York is six hours behind Berlin in January, so 15:00 here was 09:00 there. The split
    // literals keep the 4 after \xff and the c after \x84 from being read as part of the hex
    // escape. \xff is code page 850's no-break space, so that character survives the conversion
    // while others become '?'.
    const std::vector<EventRecord> expected = {
        with(oneTime("Telefonkonferenz mit dem B\x81ro in New York", 15, 1, 2027, 15, 0),
             [](EventRecord& r) { r.warnDayBefore = r.sound = 1; }),
        wholeDay(yearly("Geburtstag J\x81rgen", 29, 2)),
        oneTime("Flug nach Z\x81rich ? Gate B\xff" "42 ? Abflug p\x81nktlich um acht Uhr morgens, Gep\x84" "ck vorher",
                1, 4, 2027, 10, 0),
    };
    EXPECT_EQ(got.records, expected);
    EXPECT_EQ(got.skipped, 2);
    expectNotes(got, {{26, false, "time zone America/New_York converted to local time: 15.01.2027 15:00"},
                      {51, true, "weekdays in a monthly rule (BYDAY)"},
                      {59, false, "time zone UTC converted to local time: 01.04.2027 10:00"},
                      {59, false, "characters code page 850 cannot hold replaced"},
                      {59, false, "text cut to 79 characters"},
                      {67, true, "the recurrence ends (COUNT or UNTIL)"}});
}

// Runs the real calcurse on a small data directory and imports what it exports, so the importer is
// held against that program's actual output and not a stored copy.
TEST(IcalendarFiles, WhatCalcurseExportsOfItsOwnData) {
    // The process id in the name keeps test processes that run at the same time apart. Remains
    // under the same name are cleared first.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quillo-calcurse-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block closes both streams at its end. Without that the lines could still sit
        // in the buffer when calcurse reads the file.
        std::ofstream apts(dir / "apts");
        // The dates are month/day/year. The number in brackets makes a whole-day item, and the
        // braces hold the repetition: {1W} from 5 January 2027, a Tuesday, becomes weekday 2, and
        // the one with an end date cannot become a record.
        apts << "12/24/2026 @ 18:30 -> 12/24/2026 @ 20:00 !Bescherung bei Müllers\n"
                "12/25/2026 [1] {1Y} Weihnachten\n"
                "01/05/2027 @ 09:00 -> 01/05/2027 @ 09:15 {1W} |Standup\n"
                "03/15/2027 [1] {1M} Miete\n"
                "02/01/2027 @ 10:00 -> 02/01/2027 @ 11:00 {2W -> 06/01/2027} |Jour fixe\n";
        std::ofstream todo(dir / "todo");
    }
    const std::string command = std::string(QUILLO_CALCURSE) + " -D '" + dir.string() + "' -C '" + dir.string() +
                                "' --export > '" + (dir / "export.ics").string() + "'";
    // HOME points into the temporary directory as well, so the user's own calcurse files stay out
    // of the test. The export goes to standard output and is redirected into a file there.
    ASSERT_EQ(std::system(("HOME='" + dir.string() + "' " + command).c_str()), 0) << command;
    std::ifstream in(dir / "export.ics", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The export is already in memory, so the directory goes before the checks and a failed one
    // leaves nothing behind.
    std::filesystem::remove_all(dir);

    const CalendarImport got = importCalendar(text.str(), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage << "\n" << text.str();
    // In the order of calcurse's export, which differs from the order of the lines written above.
    // End times such as 20:00 have no counterpart in a record.
    const std::vector<EventRecord> expected = {
        wholeDay(yearly("Weihnachten", 25, 12)),
        wholeDay(monthly("Miete", 15)),
        weekly("Standup", {2}, 9, 0),
        oneTime("Bescherung bei M\x81llers", 24, 12, 2026, 18, 30),
    };
    EXPECT_EQ(got.records, expected) << text.str();
    EXPECT_EQ(got.skipped, 1);
    ASSERT_EQ(got.notes.size(), 2u) << text.str();
    EXPECT_EQ(got.notes[0].summary, "Jour fixe");
    EXPECT_EQ(got.notes[0].reason, "the recurrence ends (COUNT or UNTIL)");
    EXPECT_EQ(got.notes[1].summary, "Bescherung bei Müllers");
    // Only part of the reason is compared, so the alarm value that calcurse chose does not matter.
    EXPECT_NE(got.notes[1].reason.find("not kept"), std::string::npos);
}

}  // namespace
}  // namespace quillo
