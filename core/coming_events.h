// The coming-events list: which records are events of today or tomorrow not
// yet shown today (pure), their list lines, and the pass over the event file
// that collects them for the dialog.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// Whether `record` falls on today or tomorrow (its time plays no part) and has
// not been shown today. Only the date of `today` is read; the weekday is
// worked out from it. Records marked deleted (1) are never listed.
bool isComingEvent(const EventRecord& record, const ClockReading& today);

// "12.05.1998 14:30 text", with dashes for the date parts a recurring event
// does not use and "--:--" for the time of a whole-day event; the text in UTF-8.
std::string comingEventLine(const EventRecord& record);

// The lines of the coming events of the event file, in file order. Without an
// event file, or when it cannot be read, shows its message and gives no lines.
std::vector<std::string> collectComingEvents(Owner owner, const ClockReading& today);

// German only (showGermanError), as is the read failure, ListReadFailed.
inline constexpr Text ComingNoEventFile{"2!", "2!"};

}  // namespace quillo
