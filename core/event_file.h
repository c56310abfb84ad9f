// The event file at program start: the opening's steps that read it, one
// after the other as the main window takes them.
#pragma once

#include <functional>

#include "core/due_check.h"
#include "core/message.h"
#include "core/outdated_events.h"

namespace quillo {

// The main window's opening work on the event file, in this order: what fell
// due while the program was not running (catchUpAtStart, with its alerts),
// the outdated-event scan with its questions, and the load of EventTable;
// each step takes a clock reading of its own. `ending` is asked after the
// scan: when it is true the program is ending and the table is not loaded.
void openEventFileAtStart(DueCheckState& dueCheck, AlertPresenter& presenter, OutdatedEventAsker& asker, Owner owner,
                          const std::function<bool()>& ending);

}  // namespace quillo
