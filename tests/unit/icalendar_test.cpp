// The mapping between records and VEVENTs, both ways, and the reading of
// whole iCalendar files, including files that other programs wrote.
#include "core/icalendar.h"
#include "core/icalendar_detail.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, GCC through the macro tested below. Either
// way the name defined here decides where heapInUse() gets its count.
#define QUILLO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Repeating the definition with the same value is allowed, so a compiler that passes both tests
// still builds.
#define QUILLO_ASAN 1
#endif
#ifdef QUILLO_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using namespace quillo::test;

// Local time is Berlin's in every test of this file, daylight saving included.
const bool InBerlin = [] {
    // This runs while the variables of the namespace are initialized, ahead of the tests. The
    // expected values rest on it: 08:00 UTC on 1 April 2027 has to come out as 10:00, which is
    // Berlin's summer time.
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take over the new TZ value; the reentrant conversions such as
    // localtime_r need not look at the variable by themselves.
    tzset();
    return true;
}();

// One fixed stamp for the exports, so that two exports of the same records can be compared byte
// for byte, as the memory test of the export does.
constexpr std::time_t Stamp = 1798761600;  // 2027-01-01 00:00 UTC

// Reduces an exported VEVENT to the lines that describe the record. UID, DTSTAMP and the VEVENT
// frame go, the frames of the alarms stay, and the lines are joined with a bare "\n" so that the
// expected texts are easier to write.
std::string withoutIdentity(const std::string& ical) {
    std::istringstream in(ical);
    std::string line, out;
    while (std::getline(in, line)) {
        // getline takes away the "\n" but leaves the "\r" of the iCalendar line end; with it the
        // comparisons with BEGIN:VEVENT and END:VEVENT would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("UID:") || line.starts_with("DTSTAMP:") || line == "BEGIN:VEVENT" ||
            line == "END:VEVENT")
            continue;
        out += line + "\n";
    }
    return out;
}

// Exports a single record without a calendar around it. The UID "x" is arbitrary, because
// withoutIdentity() drops that line again.
std::string veventText(const EventRecord& r) {
    icalcomponent* event = recordToVevent(r, "x", Stamp);
    char* text = icalcomponent_as_ical_string_r(event);
    std::string out = withoutIdentity(text);
    // The _r variant of the libical call hands over a malloc'd string that belongs to the caller;
    // the component is a separate allocation and is freed on its own.
    std::free(text);
    icalcomponent_free(event);
    return out;
}

// Takes the record by value and returns the changed copy, so a table entry can set a few flags
// within one expression. A plain function pointer is enough, since the lambdas passed here capture
// nothing.
EventRecord with(EventRecord r, void (*change)(EventRecord&)) {
    change(r);
    return r;
}

TEST(IcalendarExport, EachKindOfRecordAsAVevent) {
    struct Case {
        const char* shows;
        EventRecord record;
        // The properties in the order libical writes them, without the lines withoutIdentity()
        // removes and with "\n" as the line end.
        const char* vevent;
    };
    // Recurring records have no year of their own, so their start is placed in 1996. 1 January
    // 1996 is a Monday: the days {5, 3}, counted from Sunday as 0, are Friday and Wednesday, the
    // first of them falls on 3 January, and BYDAY lists them in weekday order as WE,FR. Sunday
    // alone starts on 7 January. The 31st fits because January has 31 days, and 29 February
    // because 1996 is a leap year.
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
        // Adds the description of the case to a failure, which would otherwise show the two texts
        // without saying which row they belong to.
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(veventText(c.record), c.vevent);
    }
}

TEST(IcalendarExport, UidsAreStableAndTellIdenticalRecordsApart) {
    EventRecord a = oneTime("Zahnarzt", 5, 3, 2027, 14, 30);
    // The copy differs from the first record in the three "last" fields alone. The UID must not
    // depend on them, or the same event would get a new identity in the next export once they are
    // filled in.
    EventRecord shown = a;
    shown.lastDay = 5;
    shown.lastMonth = 3;
    shown.lastYear = 2027;
    EXPECT_EQ(recordUid(a), recordUid(shown));
    // One minute of difference in the start is enough for another UID.
    EXPECT_NE(recordUid(a), recordUid(oneTime("Zahnarzt", 5, 3, 2027, 14, 31)));

    EventRecord marked = a;
    marked.deleted = 1;
    // Two equal records with a marked one between them. The first keeps the plain UID and the
    // second gets the one numbered 2. The marked record neither appears nor uses up a number, so
    // number 3 must not occur.
    const std::string text = exportCalendar({a, marked, a}, Stamp);
    // The line end belongs to the search text: it makes the match a whole line, so a longer UID
    // that merely begins the same way does not count.
    EXPECT_NE(text.find("UID:" + recordUid(a) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("UID:" + recordUid(a, 2) + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("UID:" + recordUid(a, 3)), std::string::npos) << "a marked record is not exported";
}

std::string calendarOf(const std::string& vevent) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n" + vevent +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST(IcalendarImport, VeventsThatBecomeRecords) {
    struct Case {
        const char* shows;
        const char* vevent;
        EventRecord record;
        // What the user is told about a detail that was changed or dropped although the event came
        // in.
        const char* note;  // "" for none
    };
    // Some results need working out. 20:00 in New York on Monday 4 January 2027 is 02:00 in Berlin
    // on Tuesday, so the days MO,FR move along to Tuesday and Saturday, {2, 6}. 5 January 2027 is
    // a Tuesday, which gives weekday 2 where BYDAY is absent. -PT60M and -PT24H count as one hour
    // and one day, so the length of the trigger matters and not its spelling. The yearly start in
    // 1980 is accepted because just its day and month are kept.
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
        {"empty texts are texts, as Google writes DESCRIPTION and LOCATION",
         "DTSTART:20270305T143000\r\nDESCRIPTION:\r\nLOCATION:\r\nSUMMARY:Zahnarzt\r\nCOMMENT: \r\n",
         oneTime("Zahnarzt", 5, 3, 2027, 14, 30), ""},
        {"an empty SUMMARY is an empty text", "DTSTART:20270305T143000\r\nSUMMARY:\r\n", oneTime("", 5, 3, 2027, 14, 30),
         ""},
        {"properties libical does not know are passed over",
         "DTSTART:20270305T143000\r\nSUMMARY:Zahnarzt\r\nCOLOR:turquoise\r\nCONFERENCE;VALUE=URI:https://x.de/1\r\n"
         "REFRESH-INTERVAL;VALUE=DURATION:P1W\r\nFOO:bar\r\n",
         oneTime("Zahnarzt", 5, 3, 2027, 14, 30), ""},
        {"libical's own TZID names the system's zone",
         "DTSTART;TZID=/freeassociation.sourceforge.net/America/New_York:20270104T200000\r\nSUMMARY:Call\r\n",
         oneTime("Call", 5, 1, 2027, 2, 0),
         "time zone /freeassociation.sourceforge.net/America/New_York converted to local time: 05.01.2027 02:00"},
        {"a TZID that is a path names no zone",
         "DTSTART;TZID=../../../../etc/passwd:20270704T200000\r\nSUMMARY:Fest\r\n", oneTime("Fest", 4, 7, 2027, 20, 0),
         "unknown time zone ../../../../etc/passwd, taken as local time"},
        {"the editor's check: no one-hour notice before 0:xx",
         "DTSTART:20270704T003000\r\nSUMMARY:N\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\nDESCRIPTION:x\r\n"
         "END:VALARM\r\n",
         oneTime("N", 4, 7, 2027, 0, 30), "Can't warn one hour before 0:xx o'clock!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The second argument selects the language of the notes: 1 gives the English texts
        // expected here, 0 the German ones.
        const CalendarImport got = importCalendar(calendarOf(c.vevent), 1);
        ASSERT_FALSE(got.damaged) << got.damage;
        // Has to be an ASSERT, because the next statement reads records[0], which does not exist
        // in an empty result.
        ASSERT_EQ(got.records.size(), 1u);
        EXPECT_EQ(got.records[0], c.record) << "text " << recordText(got.records[0]) << " day " << got.records[0].day
                                            << " hour " << int(got.records[0].hour);
        // An empty string in the table means that no note at all may appear; otherwise exactly one
        // is expected.
        if (*c.note) {
            ASSERT_EQ(got.notes.size(), 1u);
            EXPECT_EQ(got.notes[0].reason, c.note);
            EXPECT_FALSE(got.notes[0].skipped);
            EXPECT_EQ(got.notes[0].line, 4);
        } else {
            // The message after the macro is evaluated only when the expectation fails, that is
            // when there is at least one note, so notes[0] is not touched on an empty list.
            EXPECT_TRUE(got.notes.empty()) << got.notes[0].reason;
        }
    }
}

TEST(IcalendarImport, VeventsThatCannotBeRecordsAreLeftOutWithTheReason) {
    struct Case {
        const char* vevent;
        const char* reason;
    };
    // Each of these can be read as iCalendar but has no counterpart among the records. A weekly
    // rule with COUNT=10 would turn into one without an end, and INTERVAL=2 into one that is twice
    // as frequent, so the event is left out instead of being changed. 30 February passes the
    // parser as a DATE value and is stopped by the check of the day against its month.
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
        // An event that cannot be a record is no damage to the file, even if it is the only event
        // in it. The import succeeds with no records, one skipped event and the reason.
        ASSERT_FALSE(got.damaged) << got.damage;
        EXPECT_TRUE(got.records.empty());
        EXPECT_EQ(got.skipped, 1);
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_TRUE(got.notes[0].skipped);
        EXPECT_EQ(got.notes[0].reason, c.reason);
    }
}

TEST(IcalendarImport, DamageIsFoundWithItsLine) {
    struct Case {
        const char* shows;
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
        {"no event can be read: the first line that failed",
         head + "DTSTART:2027\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nthis is no property\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n",
         4},
        {"an empty value that is no text", head + "DTSTART:\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 4},
        {"a text that is no calendar", "Liebe Anna,\r\nanbei die Termine.\r\n", 1},
        {"a calendar of nothing but a line that is no property", "BEGIN:VCALENDAR\r\nkaputt\r\nEND:VCALENDAR\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const CalendarImport got = importCalendar(c.text, 1);
        // In contrast to the unmappable events above, nothing here could be read as an event of a
        // calendar, so the whole import is refused and must give both a reason and no records.
        EXPECT_TRUE(got.damaged);
        EXPECT_EQ(got.damageLine, c.line) << got.damage;
        EXPECT_FALSE(got.damage.empty());
        EXPECT_TRUE(got.records.empty());
    }
}

TEST(IcalendarImport, AVeventThatCannotBeReadCostsOnlyThatVevent) {
    struct Case {
        const char* shows;
        std::string lines;  // of the event in the middle, from line 9 on
        const char* reason;
    };
    std::string manyParameters = "DESCRIPTION";
    // The <= makes one parameter more than the limit allows, the smallest number that must be
    // refused.
    for (int i = 0; i <= MaxIcsParameters; ++i) manyParameters += ";X-P=1";
    std::string manyDates = "EXDATE:20270112T080000";
    // The string already holds one date, so adding MaxIcsValues more gives one above the limit.
    for (int i = 0; i < MaxIcsValues; ++i) manyDates += ",20270112T080000";
    std::string manyAlarms;
    for (int i = 0; i < MaxIcsEventParts; ++i) manyAlarms += "BEGIN:VALARM\r\nEND:VALARM\r\n";
    // Each entry breaks the event in a different place: in a value, a parameter, the shape of a
    // line, a size limit or the nesting. In the open quote the colon belongs to the quoted text,
    // so the line never gets to a value and is quoted whole. The event begun inside another one is
    // dropped with it, although its own lines are in order, and gives no second note.
    const Case cases[] = {
        {"a value libical cannot parse", "DTSTART:2027010\r\n", "line 9: the value of DTSTART cannot be read: \"2027010\""},
        {"a start with an empty value", "DTSTART:\r\n", "line 9: the value of DTSTART cannot be read: \"\""},
        {"a parameter libical cannot parse", "DTSTART;VALUE=FOO:20270105T080000\r\n",
         "line 9: a parameter of DTSTART cannot be read: \"VALUE=FOO\""},
        {"a quote left open", "DTSTART;TZID=\"Europe/Berlin:20270105T080000\r\n",
         "line 9: cannot read the line: \"DTSTART;TZID=\"Europe/Berlin:20270105T080000\""},
        {"a line that is no property", "DTSTART:20270105T080000\r\nthis is no property\r\n",
         "line 10: cannot read the line: \"this is no property\""},
        {"a zero byte", "DTSTART:20270105T080000\r\nDESCRIPTION:a" + std::string(1, '\0') + "b\r\n",
         "line 10: a zero byte in the line"},
        {"a line longer than 1 MB, even one the mapping does not read",
         "DTSTART:20270105T080000\r\nDESCRIPTION:" + std::string(MaxIcsLine, 'x') + "\r\n",
         "line 10: the line is longer than 1 MB"},
        {"more than 1000 parameters", "DTSTART:20270105T080000\r\n" + manyParameters + ":x\r\n",
         "line 10: DESCRIPTION has more than 1000 parameters"},
        {"more than 1000 dates in a list", "DTSTART:20270105T080000\r\n" + manyDates + "\r\n",
         "line 10: EXDATE has more than 1000 values"},
        {"more than 10000 alarms", "DTSTART:20270105T080000\r\n" + manyAlarms,
         "line 20006: more than 10000 properties and alarms"},  // SUMMARY, DTSTART and 9999 alarms before
        {"an END of another component", "DTSTART:20270105T080000\r\nEND:VALARM\r\n", "line 10: VEVENT ends with END:VALARM"},
        {"an event begun inside it", "DTSTART:20270105T080000\r\nBEGIN:VEVENT\r\nDTSTART:20270105T090000\r\nEND:VEVENT\r\n",
         "line 10: VEVENT begins inside another one, which lacks its END"},
    };
    // Placed before and after the bad event. The second copy shows that the reader finds its way
    // back to the next BEGIN:VEVENT after giving up on one.
    const std::string good = "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:gut\r\nEND:VEVENT\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + good + "BEGIN:VEVENT\r\nSUMMARY:kaputt\r\n" +
                                 c.lines + "END:VEVENT\r\n" + good + "END:VCALENDAR\r\n";
        const CalendarImport got = importCalendar(text, 1);
        ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
        // Two equal records are expected: identical events in a file are both kept, even with
        // nothing to tell them apart.
        EXPECT_EQ(got.records, (std::vector<EventRecord>(2, oneTime("gut", 5, 1, 2027, 8, 0))));
        EXPECT_EQ(got.skipped, 1);
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_EQ(got.notes[0].line, 7);
        // The SUMMARY stands ahead of the failing line and is still available, so the user can
        // recognise the event that was lost.
        EXPECT_EQ(got.notes[0].summary, "kaputt");
        EXPECT_TRUE(got.notes[0].skipped);
        EXPECT_EQ(got.notes[0].reason, c.reason);
    }
}

// Two places where a file can break off. Inside an event, that event is lost and reported at its
// BEGIN; between events nothing is lost, but the unclosed calendar is still mentioned. In both
// cases one event was read completely, which keeps the file from counting as damaged.
TEST(IcalendarImport, TheEndOfTheFileInsideAnEventCostsThatEvent) {
    const CalendarImport got = importCalendar(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:gut\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20270105T090000\r\nSUMMARY:abgeschnitten\r\n",
        1);
    ASSERT_FALSE(got.damaged) << got.damage;
    EXPECT_EQ(got.records, std::vector<EventRecord>{oneTime("gut", 5, 1, 2027, 8, 0)});
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_EQ(got.notes[0].line, 6);
    EXPECT_TRUE(got.notes[0].skipped);
    EXPECT_EQ(got.notes[0].reason, "the file ends inside a VEVENT");

    const CalendarImport cut = importCalendar(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:gut\r\nEND:VEVENT\r\n", 0);
    ASSERT_FALSE(cut.damaged) << cut.damage;
    EXPECT_EQ(cut.records.size(), 1u);
    ASSERT_EQ(cut.notes.size(), 1u) << "a file cut between its events is told";
    EXPECT_EQ(cut.notes[0].line, 1);
    EXPECT_FALSE(cut.notes[0].skipped);
    EXPECT_EQ(cut.notes[0].reason, "die Datei endet mitten in einem VCALENDAR");
}

TEST(IcalendarImport, WhatCannotBeReadIsSaidInTheProgramsOwnWords) {
    struct Case {
        // 0 for German, 1 for English. The same input appears once with each, so both wordings are
        // checked for the same place and the same quoted value.
        int language;
        const char* vevent;
        // Whether the first event is lost. An unreadable alarm costs just the alarm, while an
        // unreadable start or line costs the event.
        bool skipped;
        const char* reason;
    };
    // calcurse writes its alarm durations as -P300S, which libical cannot read.
    const char* const alarm = "DTSTART:20270105T080000\r\nSUMMARY:a\r\nBEGIN:VALARM\r\nTRIGGER:-P300S\r\nACTION:DISPLAY\r\n"
                              "END:VALARM\r\n";
    const char* const start = "DTSTART:2027-01\r\n";
    const char* const parameter = "DTSTART;VALUE=FOO:20270105T080000\r\n";
    const char* const line = "DTSTART:20270105T080000\r\nkaputt\r\n";
    const Case cases[] = {
        {0, alarm, false, "Erinnerung nicht übernommen: Zeile 9: der Wert von TRIGGER ist nicht lesbar: \"-P300S\""},
        {1, alarm, false, "alarm not kept: line 9: the value of TRIGGER cannot be read: \"-P300S\""},
        {0, start, true, "Zeile 6: der Wert von DTSTART ist nicht lesbar: \"2027-01\""},
        {1, start, true, "line 6: the value of DTSTART cannot be read: \"2027-01\""},
        {0, parameter, true, "Zeile 6: ein Parameter von DTSTART ist nicht lesbar: \"VALUE=FOO\""},
        {1, parameter, true, "line 6: a parameter of DTSTART cannot be read: \"VALUE=FOO\""},
        {0, line, true, "Zeile 7: kann die Zeile nicht lesen: \"kaputt\""},
        {1, line, true, "line 7: cannot read the line: \"kaputt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A second event keeps the file from being damaged as a whole.
        const CalendarImport got =
            importCalendar(calendarOf(std::string(c.vevent) +
                                      "END:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:b\r\n"),
                           c.language);
        ASSERT_FALSE(got.damaged) << got.damage;
        // The second event comes in regardless, so the count tells whether the first one did too.
        EXPECT_EQ(got.records.size(), c.skipped ? 1u : 2u);
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_EQ(got.notes[0].line, 4);
        EXPECT_EQ(got.notes[0].skipped, c.skipped);
        EXPECT_EQ(got.notes[0].reason, c.reason);
    }
}

TEST(IcalendarImport, LibicalsOwnErrorsInAnAlarmAreSaidInTheProgramsWords) {
    // A VEVENT that libical parsed itself, with the X-LIC-ERROR it leaves.
    ical::Component calendar(icalparser_parse_string(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:a\r\nBEGIN:VALARM\r\n"
        "TRIGGER:-P300S\r\nACTION:DISPLAY\r\nEND:VALARM\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:\r\n"
        "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    ASSERT_TRUE(calendar);
    // Calls the mapping directly, past the reader that importCalendar() uses. That is why the
    // expected reasons name no line. The component is borrowed from the calendar, which stays its
    // owner and must outlive the call.
    const VeventResult got =
        veventToRecord(icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT), 0);
    // The event itself is intact; both alarms are dropped, yet the record has to be there.
    ASSERT_TRUE(got.record);
    // One note for each alarm in file order, the second with empty quotes because its TRIGGER has
    // no value. Neither may contain the wording libical stores in its error property.
    EXPECT_EQ(got.notes, (std::vector<std::string>{
                             "Erinnerung nicht übernommen: der Wert von TRIGGER ist nicht lesbar: \"-P300S\"",
                             "Erinnerung nicht übernommen: der Wert von TRIGGER ist nicht lesbar: \"\""}));
}

// Some programs put the three bytes EF BB BF before UTF-8 text. They are not part of
// BEGIN:VCALENDAR, and unless they are passed over the first line would not be recognised.
TEST(IcalendarImport, ALeadingByteOrderMarkIsNoDamage) {
    const CalendarImport got = importCalendar("\xef\xbb\xbf" + calendarOf("DTSTART:20270105T080000\r\nSUMMARY:a\r\n"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    EXPECT_EQ(got.records, std::vector<EventRecord>{oneTime("a", 5, 1, 2027, 8, 0)});
}

// One record for each kind and flag that has to survive an export and an import. The entries avoid
// what an import would alter or report: the texts are short and held in code page 850, and the
// dates exist, 29 February 2028 included.
std::vector<EventRecord> everyKind() {
    // The literal "W\x94" is split from "chentlich" because a hex escape takes in as many hex
    // digits as follow, and "c" is one of them. "J\x84hrlich" can stay whole, as "h" is not.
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

TEST(IcalendarRoundTrip, EveryKindComesBackAsItWas) {
    const std::vector<EventRecord> records = everyKind();
    // The text goes straight from the exporter to the importer, so a change to what one side
    // writes has to be matched by what the other side reads.
    const CalendarImport got = importCalendar(exportCalendar(records, Stamp), 1);
    ASSERT_FALSE(got.damaged) << got.damage;
    // A note would mean that something was converted, cut or dropped, which must not happen to a
    // file the program wrote itself.
    EXPECT_TRUE(got.notes.empty()) << got.notes[0].reason;
    EXPECT_EQ(got.records, records);
}

// ---- Files written by other programs -------------------------------------

std::string fixture(const char* name) {
    // Binary mode hands over the line ends as they are stored. A file that cannot be opened gives
    // an empty string, which the import reports as damaged, so the tests stop at their first
    // ASSERT instead of passing on nothing.
    std::ifstream in(std::filesystem::path(QUILLO_ICS_FIXTURES) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The expected form of one note from a fixture; the line is where the event begins in that file.
struct ExpectedNote {
    int line;
    bool skipped;
    const char* reason;
};

// Compares the notes in order, so a test also fixes the sequence in which they are reported.
void expectNotes(const CalendarImport& got, const std::vector<ExpectedNote>& expected) {
    // ASSERT leaves just this helper, not the calling test. It has to come before the loop, which
    // indexes both lists with the same i.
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
    // The first text is exactly 79 characters in code page 850, where each umlaut is one byte. The
    // same text in UTF-8 would be 82 bytes, so the cut has to be made after the conversion.
    const std::vector<EventRecord> expected = {
        with(oneTime("Zahnarzt Dr. M\x81ller: Kontrolle und Reinigung, danach Schl\x81ssel bei J\x81rgen abhol", 12, 3,
                     2027, 14, 30),
             [](EventRecord& r) { r.warnHourBefore = 1; }),
        wholeDay(weekly("M\x81llabfuhr", {2, 5})),
    };
    EXPECT_EQ(got.records, expected);
    EXPECT_EQ(got.skipped, 1);
    // The first event comes in with a shortened text, the second is left out; skipped counts the
    // latter alone.
    expectNotes(got, {{21, false, "text cut to 79 characters"},
                      {37, true, "the recurrence ends (COUNT or UNTIL)"}});
}

TEST(IcalendarFiles, ADesktopCalendarInAnotherTimeZone) {
    const CalendarImport got = importCalendar(fixture("apple_shape.ics"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    // The byte \xff is the no-break space of code page 850. It is kept, while characters without a
    // place there become "?". Its literal ends before "42" because the digits would otherwise be
    // read as part of the escape.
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

// Runs the real calcurse on data written here and imports what it exports, so the test follows the
// installed program and not a stored copy of its output.
TEST(IcalendarFiles, WhatCalcurseExportsOfItsOwnData) {
    // The process id in the name keeps test runs at the same time from using one another's
    // directory; a leftover from an earlier run is removed first.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quillo-calcurse-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block closes both streams at its end. Without that the data could still sit in
        // their buffers when calcurse starts reading.
        std::ofstream apts(dir / "apts");
        // One line for each shape of entry: a single appointment, whole days that repeat yearly
        // and monthly, a weekly appointment, and one every two weeks with an end date. The last
        // has no record to match and must be skipped; the one marked "!" is exported with an
        // alarm.
        apts << "12/24/2026 @ 18:30 -> 12/24/2026 @ 20:00 !Bescherung bei Müllers\n"
                "12/25/2026 [1] {1Y} Weihnachten\n"
                "01/05/2027 @ 09:00 -> 01/05/2027 @ 09:15 {1W} |Standup\n"
                "03/15/2027 [1] {1M} Miete\n"
                "02/01/2027 @ 10:00 -> 02/01/2027 @ 11:00 {2W -> 06/01/2027} |Jour fixe\n";
        std::ofstream todo(dir / "todo");
    }
    const std::string command = std::string(QUILLO_CALCURSE) + " -D '" + dir.string() + "' -C '" + dir.string() +
                                "' --export > '" + (dir / "export.ics").string() + "'";
    // HOME points into the temporary directory as well, so calcurse does not pick up the settings
    // of whoever runs the test. Any exit status other than 0 ends the test here.
    ASSERT_EQ(std::system(("HOME='" + dir.string() + "' " + command).c_str()), 0) << command;
    std::ifstream in(dir / "export.ics", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(dir);

    const CalendarImport got = importCalendar(text.str(), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage << "\n" << text.str();
    // The order is that of the export, with the repeating entries first, and not that of the lines
    // written above. The weekly entry starts on 5 January 2027, a Tuesday, hence day 2.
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
    // rfind with position 0 tests whether the text begins this way. The line number and the exact
    // duration are left open, because they depend on how calcurse lays out its export.
    EXPECT_EQ(got.notes[1].reason.rfind("alarm not kept: line ", 0), 0u) << got.notes[1].reason;
    EXPECT_NE(got.notes[1].reason.find(": the value of TRIGGER cannot be read: \"-P"), std::string::npos)
        << got.notes[1].reason;
    EXPECT_EQ(got.notes[1].reason.find("parse"), std::string::npos) << "libical's own words";
}

TEST(IcalendarFiles, ACalendarAsGoogleWritesItWithEmptyTexts) {
    const CalendarImport got = importCalendar(fixture("google_shape.ics"), 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    // The last record has an empty text: a missing title is no reason to leave an event out.
    const std::vector<EventRecord> expected = {
        with(weekly("Chorprobe", {5}, 19, 0), [](EventRecord& r) { r.warnHourBefore = 1; }),
        wholeDay(yearly("Geburtstag J\x81rgen", 1, 4)),
        oneTime("Elterngespr\x84" "ch", 5, 1, 2027, 9, 0),
        oneTime("", 20, 6, 2027, 10, 0),
    };
    EXPECT_EQ(got.records, expected);
    EXPECT_EQ(got.skipped, 0);
    // Both notes concern one event. Its start was converted to local time, and its alarm of thirty
    // minutes matches neither of the two notices a record can hold.
    expectNotes(got, {{62, false, "time zone UTC converted to local time: 05.01.2027 09:00"},
                      {62, false, "alarm -PT30M not kept"}});
}

// ---- Hostile files -------------------------------------------------------

const std::string Head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
const std::string Tail = "END:VCALENDAR\r\n";
// An event at a fixed time, 5 January 2027 at 08:00, in which the summary tells the events apart.
// The extra lines go in after SUMMARY and need their own line ends.
std::string event(const std::string& summary, const std::string& inside = "") {
    return "BEGIN:VEVENT\r\nDTSTART:20270105T080000\r\nSUMMARY:" + summary + "\r\n" + inside + "END:VEVENT\r\n";
}
// Reserves the full size first, since the result can be megabytes long and would otherwise be
// copied repeatedly while growing.
std::string repeated(const std::string& line, int times) {
    std::string out;
    out.reserve(line.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

TEST(IcalendarHostileFiles, ComponentsNestedDeepAreCountedNotWalked) {
    // Deep enough that a function calling itself once for each level would risk running out of
    // stack. One nested block is 150000 times 11 plus 9 bytes, about 3 MB.
    const int deep = 150000;
    const std::string nested = repeated("BEGIN:X-A\r\n", deep) + repeated("END:X-A\r\n", deep);
    // The block stands once beside the events and once inside the first. Neither may cost an
    // event, so the levels inside an unknown component do not count towards the limit of 10000
    // parts in an event.
    const CalendarImport got = importCalendar(Head + nested + event("davor", nested) + event("danach") + Tail, 1);
    ASSERT_FALSE(got.damaged) << got.damageLine << ": " << got.damage;
    EXPECT_EQ(got.records, (std::vector<EventRecord>{oneTime("davor", 5, 1, 2027, 8, 0), oneTime("danach", 5, 1, 2027, 8, 0)}));

    const CalendarImport open = importCalendar(Head + repeated("BEGIN:X-A\r\n", deep) + event("drin") + Tail, 1);
    EXPECT_TRUE(open.damaged);
    EXPECT_EQ(open.damageLine, 1);
    EXPECT_EQ(open.damage, "the file ends inside a VCALENDAR");
}

TEST(IcalendarHostileFiles, OnlyZonesOfTheSystemAreLookedUpByName) {
    struct Case {
        const char* isZone;
        bool expected;
    };
    // Being able to reach a zone file is not enough. "Europe/../Asia/Tokyo" and the absolute path
    // can lead to real zones and are still refused, as are a folder, a table that lies beside the
    // zones, and names with a trailing slash or line break.
    const Case cases[] = {
        {"Europe/Berlin", true}, {"Asia/Tokyo", true}, {"UTC", true}, {"Etc/GMT+5", true},
        {"", false}, {"Europe", false} /* a folder */, {"zone.tab", false} /* no zone */,
        {"Mars/Olympus", false}, {"../zoneinfo/Europe/Berlin", false}, {"Europe/../Asia/Tokyo", false},
        {"Europe/./Berlin", false}, {"Europe//Berlin", false}, {"/usr/share/zoneinfo/Europe/Berlin", false},
        {"Europe/Berlin/", false}, {"Europe/Berlin\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isZone);
        EXPECT_EQ(isSystemZone(c.isZone), c.expected);
    }
}

// Checks from the outside that a TZID is not used as a path. The targets exist, so "unknown time
// zone" comes from refusing the name and not from failing to find a file, and a FIFO shows whether
// anything tried to read it.
TEST(IcalendarHostileFiles, ATzidThatIsAPathOpensNothing) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillo-tzid-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A real zone file out of its place, and a FIFO that would hold up whoever opens it.
    std::filesystem::copy_file(std::filesystem::path(icaltzutil_get_zone_directory()) / "Asia/Tokyo", dir / "Tokyo");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Both flags are shared with the thread below: the test sets done, the thread sets fifoOpened.
    std::atomic<bool> done{false}, fifoOpened{false};
    std::thread opener([&] {
        // A writer can open the FIFO only while something reads it; it then
        // lets that reader go on.
        while (!done) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once while nobody reads it, so
            // a valid descriptor proves that there is a reader. Without the flag the thread would
            // hang in open() and never see done.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                // Recorded before the descriptor is closed. The open itself releases a reader that
                // was waiting for a writer, so the import would go on and the test could report
                // the failure instead of hanging.
                fifoOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    // Climbs from the zone directory to the root; steps beyond the root stay there, so having more
    // than needed does no harm. The absolute path of the target is appended after it.
    const std::string up = "../../../../../../../..";
    struct Case {
        std::string tzid;
        const char* note;
    };
    // The last entry is the counterexample: a proper name is looked up and converted. 08:00 in
    // Tokyo is 23:00 UTC on the day before, and so 00:00 in Berlin on 5 January.
    const Case cases[] = {
        {up + dir.string() + "/Tokyo", "unknown time zone"},
        {up + fifo, "unknown time zone"},
        {(dir / "Tokyo").string(), "unknown time zone"},
        {"Europe/../Asia/Tokyo", "unknown time zone"},
        {"Asia/Tokyo", "time zone Asia/Tokyo converted to local time: 05.01.2027 00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tzid);
        const CalendarImport got =
            importCalendar(calendarOf("DTSTART;TZID=" + c.tzid + ":20270105T080000\r\nSUMMARY:x\r\n"), 1);
        ASSERT_FALSE(got.damaged) << got.damage;
        ASSERT_EQ(got.notes.size(), 1u);
        // Compares just the beginning, because the rest of the note repeats the TZID with its
        // temporary path.
        EXPECT_EQ(got.notes[0].reason.rfind(c.note, 0), 0u) << got.notes[0].reason;
    }
    // Has to be set before join(), since the thread loops until it sees the flag. Once join() has
    // returned, fifoOpened can no longer change and may be judged.
    done = true;
    opener.join();
    EXPECT_FALSE(fifoOpened) << "the FIFO was opened for reading";
    std::filesystem::remove_all(dir);
}

TEST(IcalendarHostileFiles, ZonesLibicalWouldWorkOutForeverAreNotUsed) {
    // Builds a zone an hour behind Berlin: offset 0 in winter and +1 in summer. The caller chooses
    // the daylight rule and the first year, while the standard rule is fixed to the last Sunday in
    // October.
    auto zone = [](const std::string& tzid, const std::string& rule, const char* since = "19700329T020000") {
        return "BEGIN:VTIMEZONE\r\nTZID:" + tzid +
               "\r\nBEGIN:DAYLIGHT\r\nDTSTART:" + since + "\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nRRULE:" + rule +
               "\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\nDTSTART:" + since +
               "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
               "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    const std::string dst = "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU";
    struct Case {
        const char* shows;
        std::string zones;
        const char* note;
    };
    std::string outlookZones;  // two rules from 1601: the file's share holds 19 of them
    // The early start makes each zone costly, because its yearly changes have to be worked out
    // from 1601 on. Nineteen of them use up what a file may spend, so the zone "Mine" added after
    // them is the first not to be used.
    for (int i = 0; i < 19; ++i) outlookZones += zone("Z" + std::to_string(i), dst, "16010325T020000");
    // The two outcomes can be told apart by the hour. If the zone is used, 08:00 at offset 0
    // becomes 09:00 in Berlin; if it is refused, the time is taken as local and the note says so.
    // The refused rules would yield far more changes than one a year.
    const Case cases[] = {
        {"a zone as desktop programs write it", zone("Mine", dst), "time zone Mine converted to local time: 05.01.2027 09:00"},
        {"a rule of every second", zone("Mine", "FREQ=SECONDLY"), "unknown time zone Mine, taken as local time"},
        {"a monthly rule", zone("Mine", "FREQ=MONTHLY;BYDAY=-1SU"), "unknown time zone Mine, taken as local time"},
        {"a rule of many days", zone("Mine", "FREQ=YEARLY;BYMONTH=3;BYDAY=MO,TU,WE,TH,FR,SA,SU"),
         "unknown time zone Mine, taken as local time"},
        {"more zones than the file's share", outlookZones + zone("Mine", dst, "16010325T020000"),
         "unknown time zone Mine, taken as local time"},
        {"a zone after the events that use it", "", "time zone Mine converted to local time: 05.01.2027 09:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string use = "BEGIN:VEVENT\r\nDTSTART;TZID=Mine:20270105T080000\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
        // An empty zones field stands for the case where the definition follows the event. The
        // start must still be converted, so an event cannot be judged by the zones seen up to that
        // point alone.
        const std::string text = c.zones.empty() ? Head + use + zone("Mine", dst) + Tail : Head + c.zones + use + Tail;
        const CalendarImport got = importCalendar(text, 1);
        ASSERT_FALSE(got.damaged) << got.damage;
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_EQ(got.notes[0].reason, c.note);
    }
}

// ---- Memory --------------------------------------------------------------

// Bytes the heap holds for the program now.
std::size_t heapInUse() {
#ifdef QUILLO_ASAN
    // Under AddressSanitizer the allocator is replaced, and the figures of the C library would not
    // cover its blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks counts the blocks in use within the arenas, hblkhd those mapped separately. Large
    // blocks such as a long string are often mapped, so leaving out the second figure would miss
    // the greatest part.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Produces a mixture of the four kinds that is the same on each run. The day is 1 + i % 28 and so
// stays within 28, which exists in each month; no date can be refused on import.
std::vector<EventRecord> manyEvents(int count) {
    std::vector<EventRecord> out;
    for (int i = 0; i < count; ++i) {
        const std::string text = "Termin " + std::to_string(i);
        switch (i % 4) {
        case 0: out.push_back(oneTime(text.c_str(), 1 + i % 28, 1 + i % 12, 2027, i % 24, i % 60)); break;
        case 1: out.push_back(yearly(text.c_str(), 1 + i % 28, 1 + i % 12, 8, 0)); break;
        case 2: out.push_back(monthly(text.c_str(), 1 + i % 28, 9, 30)); break;
        // The two weekdays are two apart modulo 7 and therefore never the same.
        default: out.push_back(weekly(text.c_str(), {i % 7, (i + 2) % 7}, 18, 0)); break;
        }
        // A notice one hour ahead is not allowed for times before one o'clock. Record 0 is such a
        // case, being due at 0:00 with i % 3 equal to 0; with the notice set, the import would
        // drop it and the comparison of records would fail.
        out.back().warnHourBefore = i % 3 == 0 && out.back().hour > 0;
        out.back().sound = i % 2;
    }
    return out;
}

TEST(IcalendarMemory, TheExportHoldsOneVeventAtATime) {
    const std::vector<EventRecord> records = manyEvents(5000);
    const std::size_t before = heapInUse();
    // The highest reading is taken inside the callback, at the moments when the exporter asks for
    // the next record. If it kept earlier VEVENTs, the readings would rise with each one beyond
    // what the text needs.
    std::size_t most = before, at = 0;
    // This form of the export pulls its records one by one: the callback fills in r and returns
    // true, or returns false when there are no more.
    const std::string text = exportCalendar(
        [&](EventRecord& r) {
            most = std::max(most, heapInUse());
            if (at == records.size()) return false;
            r = records[at++];
            return true;
        },
        Stamp);
    // Both forms of the export must give the same text. The comparison comes after the measured
    // call, so the second text does not enter into the highest reading.
    EXPECT_EQ(text, exportCalendar(records, Stamp));
    // The text, and besides it little (the allocator's own rounding and
    // arenas included): the whole calendar held at once took 20 MB here.
    EXPECT_LT(most - before, text.capacity() + 2 * 1024 * 1024) << "text " << text.size();
}

TEST(IcalendarMemory, TheImportHoldsOneVeventAtATime) {
    const std::vector<EventRecord> records = manyEvents(5000);
    const std::string text = exportCalendar(records, Stamp);
    const CalendarReader read = textReader(text);
    std::vector<EventRecord> taken;
    // Reserving before the first measurement keeps the growth of this list out of the figures; the
    // push_back calls below then stay within the space already held.
    taken.reserve(records.size());
    const std::size_t before = heapInUse();
    std::size_t most = before;
    // With a sink the import hands over each record as soon as it is ready. The heap is read at
    // that moment, while whatever the importer still holds is counted.
    const CalendarImport got = importCalendar(read, 1, [&](const EventRecord& r) {
        most = std::max(most, heapInUse());
        taken.push_back(r);
    });
    ASSERT_FALSE(got.damaged) << got.damage;
    EXPECT_TRUE(got.records.empty()) << "the records went to the sink";
    // Counts the records given to the sink, since the list in the result stays empty and cannot
    // tell.
    EXPECT_EQ(got.imported, 5000);
    EXPECT_EQ(taken, records);
    // The text already existed at the first measurement, so the limit covers just what the import
    // adds. It is a fixed 2 MB and not a share of the text size.
    EXPECT_LT(most - before, 2 * 1024 * 1024u) << "text " << text.size();
}

}  // namespace
}  // namespace quillo
