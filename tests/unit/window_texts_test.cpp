#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/window_texts.h"

namespace quillo {
namespace {

ClockReading at(int day, int month, int year, int hour, int minute, int second = 0) {
    return clockReadingAt(day, month, year, hour, minute, second);
}

TEST(MainWindowTitle, FollowsLanguageAndClockPeriod) {
    const ClockReading tuesday = at(12, 5, 1998, 14, 30, 5);
    EXPECT_EQ(mainWindowTitle(tuesday, 0, 1), "Dienstag, 12.05.1998 - 14:30:05");
    EXPECT_EQ(mainWindowTitle(tuesday, 1, 58), "Tuesday, 12.05.1998 - 14:30");
    EXPECT_EQ(mainWindowTitle(at(3, 1, 2027, 0, 0, 9), 0, 1), "Sonntag, 03.01.2027 - 00:00:09");
    EXPECT_EQ(mainWindowTitle(at(2, 1, 2027, 9, 5), 1, 30), "Saturday, 02.01.2027 - 09:05");
}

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

TEST(AlertLines, TitlesByKind) {
    EXPECT_EQ(alertTitle(AlertKind::Event, 0), "Quillo! - Event");
    EXPECT_EQ(alertTitle(AlertKind::Event, 1), "Quillo! - Event");
    EXPECT_EQ(alertTitle(AlertKind::HourAhead, 0), "Quillo! - Vorankündigung (1 Stunde)");
    EXPECT_EQ(alertTitle(AlertKind::HourAhead, 1), "Quillo! - Advance notice (1 hour)");
    EXPECT_EQ(alertTitle(AlertKind::DayAhead, 0), "Quillo! - Vorankündigung (1 Tag)");
    EXPECT_EQ(alertTitle(AlertKind::DayAhead, 1), "Quillo! - Advance notice (1 day)");
}

}  // namespace
}  // namespace quillo
