// The outdated-event scan at start-up: which records are one-time events of
// the past (pure), and the pass over the event file that asks about each of
// them and rewrites the file without the ones the user lets go.
#pragma once

#include <cstdint>
#include <string>

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// 0 at the start of every scan; the dialog's delete-all button sets it to 1,
// and from then on the scan deletes further outdated events without asking.
// It keeps its value after the scan.
extern std::uint32_t DeleteAllOutdated;

// A live one-time event whose date and time lie before `now`, compared field
// by field from the year down to the minute. The current minute is not past.
bool isOutdated(const EventRecord& record, const ClockReading& now);

// "05.03.1998 14.30 text": date, time written with a dot, and the text in UTF-8.
std::string outdatedLine(const EventRecord& record);

// Answer of the question about one outdated event.
inline constexpr int DeleteOutdated = 1;
inline constexpr int KeepOutdated = 2;

// Asks the user about one outdated event. The window layer shows the old-event
// dialog; tests record the questions.
class OutdatedEventAsker {
public:
    virtual ~OutdatedEventAsker() = default;
    // `line` is outdatedLine of the record. 1 (DeleteOutdated) deletes it, any
    // other answer keeps it; the delete-all button answers 1 and sets
    // DeleteAllOutdated.
    virtual int askAboutOutdatedEvent(const std::string& line) = 0;
};

// Goes through the event file once in file order, asks about every outdated
// event (its line also stands in SharedText, in code page 850, while it is
// asked about) and rewrites the file through "Quillo!.tmp" without the events
// deleted and without records marked before. "Quillo!.tmp" is created before
// the first question, so a leftover one stops the scan before any is asked.
// When nothing goes (no outdated event deleted, no marked record) the file is
// left untouched; with no outdated and no marked record at all the scan only
// reads, and needs no "Quillo!.tmp". Without an event file it only removes a
// leftover "Quillo!.tmp". `now` is the one clock reading the scan judges by.
void scanOutdatedEvents(Owner owner, const ClockReading& now, OutdatedEventAsker& asker);

}  // namespace quillo
