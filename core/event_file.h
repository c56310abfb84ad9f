// The event file read whole, and held for the next reader while nothing
// changes it; and the program start's steps that read it, which share one
// read that way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/due_check.h"
#include "core/event_table.h"
#include "core/message.h"
#include "core/outdated_events.h"

namespace quillo {

// The whole records of the event file as one read gave them, with the file
// they were read from.
struct EventFileContent {
    std::string path;
    FileIdentity identity;
    std::vector<std::uint8_t> bytes;  // whole records only; a remainder is left out
};

// The identity of the open file `fd`, or of the file at `path`; the default
// one on an error.
FileIdentity identityOfOpenFile(int fd);
FileIdentity identityOfFile(const std::string& path);

// Reads every whole record of the open event file `fd`, found at `path`,
// in one piece. False on a read error; `out.identity` stays the default
// where the file changed while it was read.
bool readEventFileContent(int fd, const std::string& path, EventFileContent& out);

// While one lives, the last whole read of the event file is held, and the
// next reader (loadEvents, the outdated-event scan) takes it instead of
// reading again, as long as the file is as it was read: no write of this
// process since (each writer of the event file calls forgetHeldEventFile),
// and the same inode, size and modification time for the writes of others.
// Held only for a short run of steps, such as the program start's.
class EventFileHold {
public:
    EventFileHold();
    ~EventFileHold();
    EventFileHold(const EventFileHold&) = delete;
    EventFileHold& operator=(const EventFileHold&) = delete;
};

// Whether an EventFileHold lives: readers then read the whole file and keep it.
bool eventFileHeld();

// The held content of the event file at `path`, or nullptr: nothing held, or
// the file is no longer as it was read.
const EventFileContent* heldEventFile(const std::string& path);

// Keeps `content` for the next reader while an EventFileHold lives.
void holdEventFile(EventFileContent content);

// Called by every writer of the event file before it writes.
void forgetHeldEventFile();

// The main window's opening work on the event file, in this order: what fell
// due while the program was not running (catchUpAtStart, with its alerts),
// the outdated-event scan with its questions, and the load of EventTable;
// each step takes a clock reading of its own. `ending` is asked after the
// scan: when it is true the program is ending and the table is not loaded.
// The file is read once where none of the steps, nor anybody else, changed
// it between them; after a change the next step reads it anew.
void openEventFileAtStart(DueCheckState& dueCheck, AlertPresenter& presenter, OutdatedEventAsker& asker, Owner owner,
                          const std::function<bool()>& ending);

}  // namespace quillo
