/*
 * Shows one month as a grid of day cells and steps through months and years. CalendarMonth,
 * CalendarYear and CalendarFirstRow describe the month on display: command changes the first two
 * and refills, fillCalendar writes the grid and the first row, and control uses all three to turn
 * a chosen cell back into a date. That date reaches the day overview through ChosenDate.
 * CalendarOpen is set by initDialog and cleared when the dialog ends.
 */
#include "dialogs/calendar_dialog.h"

#include "core/calendar_grid.h"
#include "core/clock.h"
#include "core/settings.h"
#include "dialogs/day_overview.h"
#include "dialogs/event_editor.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "print/print_dialog.h"
#include "resources/templates_calendar.h"

namespace quillo {

std::int32_t CalendarMonth = 1;
std::int32_t CalendarYear = 1996;
std::int16_t CalendarFirstRow = 1;
std::uint32_t CalendarOpen = 0;

CalendarDialog::CalendarDialog(QWidget* owner) : Dialog(CalendarTemplate, owner) {
    valueSetSetSize(IdCalendarGrid, CalendarRows, CalendarColumns);
    for (const char* title : {CalendarTemplate.titleDe, CalendarTemplate.titleEn}) makeRoomForTitle(QString::fromUtf8(title));
}

void CalendarDialog::initDialog() {
    CalendarOpen = 1;
    if (AppSettings.language == 1) relabel(1);
    if (readSettings() == 1) restoreWindowPos(this, AppSettings.calendarWindowPos);
    const ClockReading now = readClock();
    CalendarMonth = now.month;
    CalendarYear = now.year;
    fillCalendar(CalendarMonth, CalendarYear);
}

void CalendarDialog::fillCalendar(int month, int year) {
    // During initDialog the calendar is not visible yet, so messages are given to its parent;
    // later refills use the calendar itself.
    const CalendarPlan plan = planCalendar(month, year, readClock(), AppSettings.language,
                                           ownerOf(isVisible() ? this : parentWidget()));
    setItemText(IdCalendarMonth, QString::fromStdString(plan.title));
    // Months differ in length and first row, so every cell is blanked and disabled first.
    // Otherwise days of the last month would remain around the new one.
    for (int row = 1; row <= CalendarRows; ++row)
        for (int column = 1; column <= CalendarColumns; ++column) {
            valueSetSetText(IdCalendarGrid, row, column, QStringLiteral(" "));
            valueSetEnableCell(IdCalendarGrid, row, column, false);
        }
    // Kept for control, which needs the same first row to work out the day from a cell.
    CalendarFirstRow = static_cast<std::int16_t>(plan.firstRow);
    for (int d = 1; d <= plan.length; ++d) {
        const CalendarCell at = cellOfDay(d, plan.firstRow);
        valueSetSetText(IdCalendarGrid, at.row, at.column, QString::number(d));
        // The chosen flags are indexed by the day number itself: day 1 reads entry 1, and entry 0
        // is not used here.
        valueSetEnableCell(IdCalendarGrid, at.row, at.column, plan.chosen[static_cast<std::size_t>(d)]);
    }
    // Another month has no today: no cell stays selected from the last one.
    valueSetSelect(IdCalendarGrid, plan.today.row, plan.today.column);
}

void CalendarDialog::command(int id) {
    switch (id) {
    case DidOk:
        // The position has to be in AppSettings before writeSettings runs.
        storeWindowPos(this, AppSettings.calendarWindowPos);
        writeSettings(ownerOf(this));
        CalendarOpen = 0;
        dismiss(1);
        break;
    case IdCalendarNew:
        // The editor starts at today, not at the month on display.
        runEventEditor(EditMode::New, this);
        fillCalendar(CalendarMonth, CalendarYear);
        break;
    case IdCalendarPrint: runPrintDialog(this); break;  // the grid is not refilled
    case IdCalendarNextMonth:
    case IdCalendarPreviousMonth: {
        int month = CalendarMonth, year = CalendarYear;
        // stepMonth changes both arguments in place, so the year is copied back as well as the
        // month.
        stepMonth(month, year, id == IdCalendarNextMonth ? 1 : -1);
        CalendarMonth = month;
        CalendarYear = year;
        fillCalendar(CalendarMonth, CalendarYear);
        break;
    }
    case IdCalendarNextYear:
    case IdCalendarPreviousYear:
        CalendarYear = stepYear(CalendarYear, id == IdCalendarNextYear ? 1 : -1);
        fillCalendar(CalendarMonth, CalendarYear);
        break;
    default: break;  // Escape and everything else are ignored
    }
}

void CalendarDialog::control(int id, Notify notification) {
    if (id != IdCalendarGrid || notification != Notify::Enter) return;
    const ValueSetCell cell = valueSetSelection(IdCalendarGrid);
    // The value set notifies Enter only on an enabled cell, which is a day.
    const int day = dayOfCell({cell.row, cell.column}, CalendarFirstRow);
    // A cell that maps to no day of this month leaves ChosenDate untouched and opens nothing.
    if (day < 1 || day > monthLength(CalendarMonth, CalendarYear)) return;
    // Set before the overview opens, because its initDialog reads the date from here.
    ChosenDate = {static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(CalendarMonth),
                  static_cast<std::uint16_t>(CalendarYear)};
    runDayOverview(this);
    // Events may have been added or removed in the overview, which changes the days that can be
    // chosen.
    fillCalendar(CalendarMonth, CalendarYear);
}

void runCalendar(QWidget* owner) {
    assertMainThread();
    // A second request returns silently; the calendar already open keeps its month.
    if (CalendarOpen == 1) return;
    CalendarDialog calendar(owner);
    calendar.run();
    CalendarOpen = 0;  // also when it was ended otherwise than by OK
}

}  // namespace quillo
