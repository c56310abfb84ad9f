// Operations on single records of the event file, searching it, and the
// operations that drop or reorder records (by the rewrite protocol, in
// core/rewrite). Each call looks the file up, opens, works and closes;
// callers reload EventTable afterwards.
#pragma once

#include <cstdint>

#include "core/event_record.h"
#include "core/file_io.h"
#include "core/message.h"

namespace quillo {

// Reads record CurrentIndex into CurrentEvent. 1: done or no event file; 0: failed.
int readEvent(Owner owner);

// Writes CurrentEvent (in normal form) at record CurrentIndex. 1: done or no event file; 0: failed.
int replaceEvent(Owner owner);

// Adds `record` at the end of the event file, creating "Quillo!.dat" in the
// working directory when there is none. A full file is left as it is.
void appendEvent(Owner owner, const EventRecord& record);

// Rewrites the file without record CurrentIndex and without marked records
// (only the marked ones when a purge is pending).
void deleteEvent(Owner owner);

// Sets CurrentIndex to the first unmarked record whose text contains SharedText.
void findEvent(Owner owner);

// Rewrite the file sorted by text, or by kind and date; marked records go.
// Afterwards every entry of EventTable is marked and must be reloaded.
void sortEventsByText(Owner owner);
void sortEventsByDate(Owner owner);

// replaceEvent's normal form: whole day clears the time and the one-hour
// notice, yearly the year, any weekday the date.
void normalizeEvent(EventRecord& record);

inline constexpr Text EventMissing{"Termin existiert nicht!", "Event does not exist!"};
inline constexpr Text EventMissingOnReplace{"Termin existiert nicht!", "Event does not extist!"};
inline constexpr Text OpenFailed{"Kann nicht auf QUILLO!.DAT zugreifen!", "Can't open QUILLO!.DAT !"};
inline constexpr Text SortAbandoned{"Todsortiert: Abbruch", "Endless loop: cancel"};
inline constexpr Text FileFull{"QUILLO!.DAT ist voll: mehr als 32767 Termine gehen nicht!",
                               "QUILLO!.DAT is full: it can't hold more than 32767 events!"};

}  // namespace quillo
