/*
 * Builds the texts of the title bar, the alert and the start failure box from plain data, without
 * touching a window. alertOpening gathers what the alert needs from the smaller functions and the
 * label constants. Language 1 selects English in the date lines built here, and event texts and
 * program names are converted from code page 850 to UTF-8 on the way out.
 */
#include "core/window_texts.h"

#include <cctype>
#include <cstdio>

#include "core/calendar.h"
#include "core/codepage.h"
#include "core/message.h"

namespace quillo {

namespace {

int weekdayOf(const ClockReading& now) {
    return dayOfWeek(static_cast<unsigned>(now.year), static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
}

}  // namespace

std::string mainWindowTitle(const ClockReading& now, int language, int periodSeconds) {
    char title[96];
    const char* name = weekdayName(weekdayOf(now), language);
    if (periodSeconds == 1)
        std::snprintf(title, sizeof title, "%s, %02d.%02d.%d - %02d:%02d:%02d", name, now.day, now.month, now.year,
                      now.hour, now.minute, now.second);
    else
        std::snprintf(title, sizeof title, "%s, %02d.%02d.%d - %02d:%02d", name, now.day, now.month, now.year, now.hour,
                      now.minute);
    return title;
}

std::string alertTitle(AlertKind kind, int language) {
    static constexpr Text Titles[3] = {
        {"Quillo! - Event", "Quillo! - Event"},
        {"Quillo! - Vorankündigung (1 Stunde)", "Quillo! - Advance notice (1 hour)"},
        {"Quillo! - Vorankündigung (1 Tag)", "Quillo! - Advance notice (1 day)"},
    };
    // The kind's number is the index, so the rows must stay in the order of AlertKind, and a
    // fourth kind needs a fourth row.
    return pick(Titles[static_cast<int>(kind)], language);
}

std::string alertDateLine(const AlertInfo& info, const ClockReading& now, int language) {
    char line[96];
    // The full form is written first and then overwritten by each shorter form that applies, so
    // the order of the tests matters. A monthly event on the 12th with month and year 0 passes
    // through "Termin: 12.00." before it ends as "Termin: 12. jeden Monats".
    std::snprintf(line, sizeof line, "Termin: %02d.%02d.%04d - %02d:%02d", info.day, info.month, info.year, info.hour,
                  info.minute);
    if (info.year == 0) std::snprintf(line, sizeof line, "Termin: %02d.%02d.", info.day, info.month);
    if (info.month == 0) std::snprintf(line, sizeof line, "Termin: %02d. jeden Monats", info.day);
    // A weekly event caught up after midnight names the day it fell due.
    const int weekday = info.weekday >= 0 && info.weekday <= 6 ? info.weekday : weekdayOf(now);
    // Weekly events name the weekday in German, lower case, in both languages.
    if (info.day == 0) {
        char name[16];
        std::snprintf(name, sizeof name, "%s", weekdayName(weekday, 0));
        // The name is copied because weekdayName returns constant text. The cast keeps tolower
        // from getting a negative value, which it does not accept.
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        std::snprintf(line, sizeof line, "Termin: %ss", name);
    }
    std::string text = line;
    // Both prefixes are 8 characters long and every form above begins with "Termin: ", so just the
    // prefix changes.
    if (language == 1) text.replace(0, 8, "Date:   ");
    return text;
}

std::string alertCurrentLine(const ClockReading& now, int language) {
    char line[64];
    std::snprintf(line, sizeof line, language == 1 ? "Actual: %02d.%02d.%04d - %02d:%02d" : "Aktuell: %02d.%02d.%04d - %02d:%02d",
                  now.day, now.month, now.year, now.hour, now.minute);
    return line;
}

AlertOpening alertOpening(const AlertInfo& info, const ClockReading& now, int language) {
    AlertOpening a;
    a.title = alertTitle(info.kind, language);
    a.dateLine = alertDateLine(info, now, language);
    a.currentLine = alertCurrentLine(now, language);
    a.text = cp850ToUtf8(info.text);
    a.deleteEnabled = info.kind == AlertKind::Event;
    a.deleteLabel = pick(AlertDeleteLabel, language);
    a.moveEditLabel = pick(AlertMoveEditLabel, language);
    a.okLabel = pick(AlertOkLabel, language);
    return a;
}

MessageBoxTexts programStartFailureBox(const std::string& program, int language) {
    static constexpr Text StartFailed{"Kann %s nicht starten!", "Can't start %s!"};
    std::string text = pick(StartFailed, language);
    const auto at = text.find("%s");
    // The name is inserted by replace and not by a format call, so a percent sign in it stays as
    // it is and its length is not limited by a buffer.
    if (at != std::string::npos) text.replace(at, 2, cp850ToUtf8(program));
    return {"FEHLER / ERROR", text};
}

}  // namespace quillo
