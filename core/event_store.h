// Operations on single records of the event file, searching it, and the
// rewrites that drop or reorder records through "Quillo!.tmp". Each call looks
// the file up, opens, works and closes; callers reload EventTable afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// TempFailed: "Quillo!.tmp" could not be created; CopyFailed: the event file
// could not be replaced (it is as it was).
enum class RewriteResult { Done, TempFailed, CopyFailed };

// The rewrite protocol: creates "Quillo!.tmp" in the working directory (it
// must not exist yet), writes `keep` into it, puts it in place of the event
// file at `eventPath` as a whole (replaceFile), and removes it.
RewriteResult rewriteEvents(const std::string& eventPath, const std::vector<EventRecord>& keep);

// The same protocol in two calls, for a caller that must hold "Quillo!.tmp"
// before it knows what it keeps. beginRewrite creates the file (it must not
// exist yet) and gives an empty handle when it cannot. completeRewrite writes
// `keep` into it, puts it in place of the event file and removes it. A caller
// that gives up in between closes the handle and calls removeTempFile.
FileHandle beginRewrite();
RewriteResult completeRewrite(FileHandle temp, const std::string& eventPath, const std::vector<EventRecord>& keep);

// Reads every record of the open event file `file` for a rewrite begun with
// `temp`; `keep` decides for each record (given its index, and free to change
// it) whether it goes into the new file. On a read error the rewrite is given
// up, "Quillo!.tmp" removed and the read message shown: nothing is returned,
// so no file is ever rewritten from part of the old one.
std::optional<std::vector<EventRecord>> readForRewrite(
    Owner owner, FileHandle file, FileHandle& temp, const std::function<bool(std::int64_t, EventRecord&)>& keep);

// "Kann Datei nicht kopieren!": a rewrite could not put its result in place.
void showCopyFailed(Owner owner);

// Removes a "Quillo!.tmp" in the working directory, if there is one.
void removeTempFile();

// The order each sort writes the records of `table` in, as indexes, or
// nothing when the sort must be abandoned (a record it can never place).
// Records marked deleted (the flag 1) are left out.
bool textSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);
bool dateSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);

inline constexpr Text EventMissing{"Termin existiert nicht!", "Event does not exist!"};
inline constexpr Text EventMissingOnReplace{"Termin existiert nicht!", "Event does not extist!"};
inline constexpr Text OpenFailed{"Kann nicht auf QUILLO!.DAT zugreifen!", "Can't open QUILLO!.DAT !"};
inline constexpr Text TempFailedOnDelete{"Kann nicht in QUILLO!.TMP schreiben!", "Cant's write QUILLO!.TMP !"};
inline constexpr Text TempFailedOnSort{"Kann nicht in QUILLO!.TMP schreiben!", "Can't write QUILLO!.TMP !"};
inline constexpr Text CopyFailed{"Kann Datei nicht kopieren!", "Kann Datei nicht kopieren!"};
inline constexpr Text SortAbandoned{"Todsortiert: Abbruch", "Endless loop: cancel"};
inline constexpr Text FileFull{"QUILLO!.DAT ist voll: mehr als 32767 Termine gehen nicht!",
                               "QUILLO!.DAT is full: it can't hold more than 32767 events!"};

}  // namespace quillo
