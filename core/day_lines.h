// The day overview's texts, decided without a window: the heading, and one
// line per live event of the date, each opening with its record's index in
// the event file so that the index can be read back from the line.
#pragma once

#include <string>
#include <vector>

#include "core/event_record.h"

namespace quillo {

// "Termine am Montag, 17.05.2001:" / "Dates on Monday, 17.05.2001:".
std::string dayOverviewHeading(int day, int month, int year, int language);

// "(   5) 17.05.2001 14:30 text" for a one-time event; monthly "17.--.----",
// yearly "17.05.----", weekly "--.--.----" in place of the date (the last of
// these that applies wins); "--:--" for a whole-day event's time, whatever
// the width of the index. The text in UTF-8.
std::string dayOverviewLine(const EventRecord& record, int index);

// The lines of the records of `table` that fall on the date, in table order.
std::vector<std::string> dayOverviewLines(const std::vector<EventRecord>& table, int day, int month, int year);

// The index a line opens with: the number behind its "("; -1 without one.
int indexOfDayLine(const char* line);

}  // namespace quillo
