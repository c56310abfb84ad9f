/*
 * Feeds fixed clock readings and alert data to the functions that build window, alert and message
 * box texts, and compares the complete strings. Language 0 selects German and 1 English in each
 * call. Tables of cases run under SCOPED_TRACE, so a failure names its case. Texts from records
 * and program names go in as code page 850 bytes, while the expected strings are UTF-8, so these
 * tests also check the conversion.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/window_texts.h"

namespace quillo {
namespace {

// No weekday is passed, so the day names the titles show have to follow from the date.
ClockReading at(int day, int month, int year, int hour, int minute, int second = 0) {
    return clockReadingAt(day, month, year, hour, minute, second);
}

// The last argument decides whether seconds appear: with 1 the title ends in 14:30:05, with 30 or
// 58 it stops at the minute. The date keeps its day.month.year form in English too.
TEST(MainWindowTitle, FollowsLanguageAndClockPeriod) {
    const ClockReading tuesday = at(12, 5, 1998, 14, 30, 5);
    EXPECT_EQ(mainWindowTitle(tuesday, 0, 1), "Dienstag, 12.05.1998 - 14:30:05");
    EXPECT_EQ(mainWindowTitle(tuesday, 1, 58), "Tuesday, 12.05.1998 - 14:30");
    EXPECT_EQ(mainWindowTitle(at(3, 1, 2027, 0, 0, 9), 0, 1), "Sonntag, 03.01.2027 - 00:00:09");
    EXPECT_EQ(mainWindowTitle(at(2, 1, 2027, 9, 5), 1, 30), "Saturday, 02.01.2027 - 09:05");
}

// Zeros tell the repeats apart: year 0 is yearly, month 0 as well is monthly, and day 0 as well is
// weekly.
AlertInfo info(int day, int month, int year, int hour, int minute, AlertKind kind = AlertKind::Event) {
    AlertInfo i;
    i.day = static_cast<std::uint16_t>(day);
    i.month = static_cast<std::uint16_t>(month);
    i.year = static_cast<std::uint16_t>(year);
    i.hour = static_cast<std::uint16_t>(hour);
    i.minute = static_cast<std::uint16_t>(minute);
    i.kind = kind;
    return i;
}

// Repeating events show no time although one is set: 12.5. at 14:30 gives just "12.05.". The
// weekly case holds no weekday, so "montags" comes from the current reading. "Date:" is padded to
// the eight characters of "Actual: ", and the repeat wording stays German in both languages.
TEST(AlertLines, DateLineForEveryKindOfEvent) {
    const ClockReading monday = at(11, 5, 1998, 8, 15);
    struct Case {
        const char* shows;
        AlertInfo alert;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"one-time", info(12, 5, 1998, 14, 30), "Termin: 12.05.1998 - 14:30", "Date:   12.05.1998 - 14:30"},
        {"yearly", info(12, 5, 0, 14, 30), "Termin: 12.05.", "Date:   12.05."},
        {"monthly", info(12, 0, 0, 9, 0), "Termin: 12. jeden Monats", "Date:   12. jeden Monats"},
        {"weekly, named by today's weekday", info(0, 0, 0, 8, 15), "Termin: montags", "Date:   montags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(alertDateLine(c.alert, monday, 0), c.german);
        EXPECT_EQ(alertDateLine(c.alert, monday, 1), c.english);
    }
    EXPECT_EQ(alertCurrentLine(at(12, 5, 1998, 14, 30), 0), "Aktuell: 12.05.1998 - 14:30");
    EXPECT_EQ(alertCurrentLine(at(12, 5, 1998, 14, 30), 1), "Actual: 12.05.1998 - 14:30");
}

// The plain event has one title for both languages; only the notices are translated.
TEST(AlertLines, TitlesByKind) {
    EXPECT_EQ(alertTitle(AlertKind::Event, 0), "Quillo! - Event");
    EXPECT_EQ(alertTitle(AlertKind::Event, 1), "Quillo! - Event");
    EXPECT_EQ(alertTitle(AlertKind::HourAhead, 0), "Quillo! - Vorankündigung (1 Stunde)");
    EXPECT_EQ(alertTitle(AlertKind::HourAhead, 1), "Quillo! - Advance notice (1 hour)");
    EXPECT_EQ(alertTitle(AlertKind::DayAhead, 0), "Quillo! - Vorankündigung (1 Tag)");
    EXPECT_EQ(alertTitle(AlertKind::DayAhead, 1), "Quillo! - Advance notice (1 day)");
}

// The clock stands one minute past the due time, so a mix-up of the date line and the current line
// would show.
TEST(AlertOpening, EverythingTheAlertShowsByKindAndLanguage) {
    const ClockReading now = at(12, 5, 1998, 14, 31);
    AlertInfo dentist = info(12, 5, 1998, 14, 30);
    // A hex escape swallows every hex digit after it; here the l ends it. A name going on with a
    // to f would need the literal split.
    dentist.text = "Zahnarzt M\x81ller";  // code page 850: ü
    struct Case {
        const char* shows;
        AlertKind kind;
        int language;
        AlertOpening expected;
    };
    const Case cases[] = {
        {"the event, German", AlertKind::Event, 0,
         {"Quillo! - Event", "Termin: 12.05.1998 - 14:30", "Aktuell: 12.05.1998 - 14:31", "Zahnarzt Müller", true,
          "Termin aus Datenbank ~löschen", "Termin ~verlegen/editieren", "~Ok"}},
        {"the event, English", AlertKind::Event, 1,
         {"Quillo! - Event", "Date:   12.05.1998 - 14:30", "Actual: 12.05.1998 - 14:31", "Zahnarzt Müller", true,
          "Delete event", "~Move/edit event", "~Ok"}},
        {"one-hour notice, German: cannot delete", AlertKind::HourAhead, 0,
         {"Quillo! - Vorankündigung (1 Stunde)", "Termin: 12.05.1998 - 14:30", "Aktuell: 12.05.1998 - 14:31",
          "Zahnarzt Müller", false, "Termin aus Datenbank ~löschen", "Termin ~verlegen/editieren", "~Ok"}},
        {"one-day notice, English: cannot delete", AlertKind::DayAhead, 1,
         {"Quillo! - Advance notice (1 day)", "Date:   12.05.1998 - 14:30", "Actual: 12.05.1998 - 14:31",
          "Zahnarzt Müller", false, "Delete event", "~Move/edit event", "~Ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Each case starts from a fresh copy, so only the kind differs. Deleting is enabled for
        // the event itself and disabled for notices, whose delete label is still filled in.
        AlertInfo alert = dentist;
        alert.kind = c.kind;
        const AlertOpening shown = alertOpening(alert, now, c.language);
        // Compared field by field, so a failure points to the wrong one.
        EXPECT_EQ(shown.title, c.expected.title);
        EXPECT_EQ(shown.dateLine, c.expected.dateLine);
        EXPECT_EQ(shown.currentLine, c.expected.currentLine);
        EXPECT_EQ(shown.text, c.expected.text);
        EXPECT_EQ(shown.deleteEnabled, c.expected.deleteEnabled);
        EXPECT_EQ(shown.deleteLabel, c.expected.deleteLabel);
        EXPECT_EQ(shown.moveEditLabel, c.expected.moveEditLabel);
        EXPECT_EQ(shown.okLabel, c.expected.okLabel);
    }
}

// The name is inserted as plain text: a %s inside it survives, and an empty name leaves two spaces
// in a row.
TEST(ProgramStartFailureBox, NamesTheProgramUnderTheTitleOfBothLanguages) {
    struct Case {
        const char* shows;
        const char* program;  // code page 850
        int language;
        MessageBoxTexts expected;
    };
    const Case cases[] = {
        {"German", "Z\x81rich-fehlt", 0, {"FEHLER / ERROR", "Kann Zürich-fehlt nicht starten!"}},
        {"English", "Z\x81rich-fehlt", 1, {"FEHLER / ERROR", "Can't start Zürich-fehlt!"}},
        {"a %s in the name stays as it is", "a%sb", 1, {"FEHLER / ERROR", "Can't start a%sb!"}},
        {"an empty name", "", 0, {"FEHLER / ERROR", "Kann  nicht starten!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(programStartFailureBox(c.program, c.language), c.expected);
    }
}

}  // namespace
}  // namespace quillo
