// Weekdays of dates, and whether any live event falls on a date.
#pragma once

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// Weekday of a date, 0 = Sunday .. 6 = Saturday (proleptic Gregorian). Day
// numbers past a month's end carry on into the next month.
int dayOfWeek(unsigned year, unsigned month, unsigned day);

// A clock reading of that date and time, with its weekday worked out.
ClockReading clockReadingAt(int day, int month, int year, int hour = 0, int minute = 0, int second = 0);

// Whether `record` is a live event on that date (its time plays no part).
bool eventFallsOn(const EventRecord& record, unsigned day, unsigned month, unsigned year, int weekday);

// Reloads EventTable and gives 1 when a live event falls on the date, else 0.
int hasEventOn(unsigned day, unsigned month, unsigned year, Owner owner);

}  // namespace quillo
