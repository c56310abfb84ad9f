// The in-memory copy of the event file and the globals that pass one event
// between the windows, the store and the due check.
#pragma once

#include <cstdint>
#include <vector>

#include "core/event_record.h"
#include "core/message.h"

namespace quillo {

// The records of "Quillo!.dat" in file order, at most MaxRecords of them.
// Filled only by loadEvents and written back only by saveEvents.
extern std::vector<EventRecord> EventTable;

// Counts every load of EventTable, so code that waited in a dialog can tell
// whether the table it looked at has been replaced meanwhile.
extern std::uint32_t EventTableGeneration;

extern EventRecord CurrentEvent;
extern std::int32_t CurrentIndex;  // -1 means none
extern std::uint32_t PurgePending;

inline constexpr std::size_t SharedTextSize = 112;
extern char SharedText[SharedTextSize];

// What tells one state of the event file from another: a writer that
// replaces the file changes its inode, one that writes it in place its size
// or its modification time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The event file as it was when EventTable was last loaded from it.
extern FileIdentity EventTableSource;

// The event file as it is now; the default identity when there is none.
FileIdentity eventFileIdentity();

enum class LoadResult { Loaded, NotFound, Failed };

// Fills EventTable from the event file. Not found: the table stays as it was.
// The result is for callers that must not go on with a stale table.
LoadResult loadEvents(Owner owner);

// Writes EventTable over the event file. Records the file holds beyond the
// table's limit are kept behind the table's records.
void saveEvents(Owner owner);

// Called after saveEvents has written the table over the file. The due check
// saves while other windows may show the file; the window layer sets this so
// that they show it anew.
extern void (*EventTableSaved)();

// Every whole record of an open event file from index `first` on.
bool readRecordsFrom(int fd, std::int64_t first, std::vector<EventRecord>& out);

inline constexpr Text ReadFailed{"Kann nicht aus QUILLO!.DAT lesen!", "Can't read QUILLO!.DAT !"};
inline constexpr Text AllocationFailed{"Fehler bei Speicherbelegung!", "Error allocating memory!"};
inline constexpr Text WriteFailed{"Kann nicht in QUILLO!.DAT schreiben!", "Can't write QUILLO!.DAT !"};

}  // namespace quillo
