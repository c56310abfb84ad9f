/*
 * Pins how one event record becomes a line of the event list, and how the event file becomes the
 * whole list. The first test feeds hand-built records to eventListLine and compares complete
 * strings, since column widths and placeholders are part of the result. The fixture tests write a
 * file, call readEventListLines and then look at both the returned lines and the recorded
 * messages, because an absent file and an unreadable one both give an empty list and differ only
 * in the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_lines.h"
#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;
using test::yearly;
using Lines = std::vector<std::string>;

EventRecord marked(EventRecord r) {
    r.deleted = 1;
    return r;
}

// Works on a copy and takes a plain function pointer, so a table row can adjust a few fields
// inline with a lambda, as long as that lambda captures nothing.
EventRecord with(EventRecord r, void (*change)(EventRecord&)) {
    change(r);
    return r;
}

TEST(EventListLine, EveryKindOfRecord) {
    struct Case {
        const char* shows;
        EventRecord record;
        int language;
        const char* line;
    };
    const Case cases[] = {
        {"one-time", oneTime("Zahnarzt M\x81ller", 12, 5, 1998, 14, 30), 0, "12.05.1998 14:30 Zahnarzt Müller"},
        {"one-time whole day", wholeDay(oneTime("Urlaub", 3, 1, 2001)), 0, "03.01.2001 --:-- Urlaub"},
        {"monthly", monthly("Miete", 1, 8, 5), 0, "01.--.---- 08:05 Miete"},
        {"yearly", yearly("Geburtstag", 7, 11, 9, 0), 0, "07.11.---- 09:00 Geburtstag"},
        {"yearly whole day on 24.12", wholeDay(yearly("Heiligabend", 24, 12)), 0, "24.12.---- --:-- Heiligabend"},
        {"weekly, the days not named", weekly("Sport", {1, 5}, 18, 30), 0, "--.--.---- 18:30 Sport"},
        {"weekly whole day", wholeDay(weekly("Markt", {6})), 0, "--.--.---- --:-- Markt"},
        {"yearly wins over monthly", with(monthly("beides", 4, 10, 0), [](EventRecord& r) {
             // Both recurrence flags are set here. Day 4 and month 6 give 04.06.----, whereas the
             // monthly form would give 04.--.----.
             r.everyYear = 1;
             r.month = 6;
         }),
         0, "04.06.---- 10:00 beides"},
        {"weekly wins over yearly", with(yearly("alles", 4, 6, 10, 0), [](EventRecord& r) { r.onSunday = 1; }), 0,
         "--.--.---- 10:00 alles"},
        {"a recurring event's stored date parts show as they are", with(monthly("x", 9), [](EventRecord& r) {
             // Month 3 and year 2000 are filled in, yet the line shows dashes: the recurrence flag
             // decides which parts appear, not whether a field is zero.
             r.month = 3;
             r.year = 2000;
         }),
         0, "09.--.---- 00:00 x"},
        {"marked, German", marked(oneTime("weg", 12, 5, 1998, 14, 30)), 0, "**.**.**** **:** Eintrag wird gelöscht!"},
        {"marked whole-day, English", marked(wholeDay(weekly("weg", {2}))), 1,
         "**.**.**** **:** Event will be deleted!"},
        {"English changes nothing else", oneTime("x", 1, 2, 2003, 4, 5), 1, "01.02.2003 04:05 x"},
        {"a number too wide for its column widens it", oneTime("x", 123, 5, 1998, 200, 30), 0,
         "123.05.1998 200:30 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(eventListLine(c.record, c.language), c.line);
    }
}

class ReadEventListLines : public test::WorkDirTest {};

TEST_F(ReadEventListLines, OneLinePerRecordInFileOrderMarkedOnesInTheirPlace) {
    // The final 2 adds two stray bytes after the third record. They are too short for a record and
    // must not produce a fourth line.
    writeRecords("Quillo!.dat", {oneTime("b", 2, 2, 2002), marked(oneTime("a", 1, 1, 2001)), monthly("c", 3)}, 2);
    EXPECT_EQ(readEventListLines(nullptr, 0),
              (Lines{"02.02.2002 00:00 b", "**.**.**** **:** Eintrag wird gelöscht!", "03.--.---- 00:00 c"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReadEventListLines, NoFileNoLinesAndNoMessage) {
    EXPECT_TRUE(readEventListLines(nullptr, 0).empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReadEventListLines, TheFileInPathIsListed) {
    writeRecords("PATH/Quillo!.dat", {oneTime("dort", 2, 2, 2002)});
    EXPECT_EQ(readEventListLines(nullptr, 0), Lines{"02.02.2002 00:00 dort"});
}

TEST_F(ReadEventListLines, AnUnreadableFileIsReportedInGermanInBothLanguages) {
    writeRecords("Quillo!.dat", {oneTime("a", 2, 2, 2002)});
    AppSettings.language = 1;
    Lines lines;
    {
        // The file exists but cannot be opened while this object lives. The inner block confines
        // that state to the one call.
        test::NoFreeFileDescriptors full;
        lines = readEventListLines(nullptr, 1);
    }
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "FEHLER");
    EXPECT_EQ(messages.shown[0].text, "Kann nicht aus QUILLO.DAT lesen!");
}

}  // namespace
}  // namespace quillo
