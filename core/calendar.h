// The calendar's facts (leap years, month lengths, the names of months and
// weekdays), weekdays of dates, and whether any live event falls on a date.
#pragma once

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// Gregorian: 2000 is a leap year, 1900 and 2100 are not.
bool isLeapYear(int year);

// Days of the month in the Gregorian calendar (February 2000 has 29, 1900
// and 2100 have 28); 31 for a month outside 1..12.
int monthLength(int month, int year);

// "Januar".."Dezember" / "January".."December" for month 1..12; "" otherwise.
const char* monthName(int month, int language);
// "Sonntag".."Samstag" / "Sunday".."Saturday" for weekday 0 = Sunday .. 6.
const char* weekdayName(int weekday, int language);

// Weekday of a date, 0 = Sunday .. 6 = Saturday (proleptic Gregorian). Day
// numbers past a month's end carry on into the next month.
int dayOfWeek(unsigned year, unsigned month, unsigned day);

// A clock reading of that date and time, with its weekday worked out.
ClockReading clockReadingAt(int day, int month, int year, int hour = 0, int minute = 0, int second = 0);

// Whether `record` is a live event on that date (its time plays no part).
bool eventFallsOn(const EventRecord& record, unsigned day, unsigned month, unsigned year, int weekday);

// Whether `record` was alerted on the date of `day` already, and marking it so.
bool shownToday(const EventRecord& record, const ClockReading& day);
void stampShown(EventRecord& record, const ClockReading& day);

// Reloads EventTable and gives 1 when a live event falls on the date, else 0.
int hasEventOn(unsigned day, unsigned month, unsigned year, Owner owner);

}  // namespace quillo
