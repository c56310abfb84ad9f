// The calendar (template 1000): one month in which only the days with events
// can be chosen, each opening the overview of its day.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

namespace quillo {

// The month on display, set to the current month at every opening.
extern std::int32_t CalendarMonth;  // 1..12
extern std::int32_t CalendarYear;   // 1900..2199
// The row of the displayed month's 1st (1 Monday .. 7 Sunday), written by
// every fill.
extern std::int16_t CalendarFirstRow;
// 1 while the calendar is open: no second one is opened.
extern std::uint32_t CalendarOpen;

class CalendarDialog : public Dialog {
public:
    explicit CalendarDialog(QWidget* owner);

    // Title and grid for that month: every day's number, only days with an
    // event enabled, today's cell selected.
    void fillCalendar(int month, int year);

protected:
    void initDialog() override;
    void command(int id) override;
    void control(int id, Notify notification) override;
    void closeRequest() override {}  // only OK ends it
};

// Opens the calendar modally unless one is open already.
void runCalendar(QWidget* owner);

}  // namespace quillo
