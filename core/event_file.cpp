#include "core/event_file.h"

#include "core/clock.h"
#include "core/event_table.h"

namespace quillo {

void openEventFileAtStart(DueCheckState& dueCheck, AlertPresenter& presenter, OutdatedEventAsker& asker, Owner owner,
                          const std::function<bool()>& ending) {
    // What fell due while the program was not running, before the outdated
    // events are offered for deletion.
    catchUpAtStart(dueCheck, readClock(), presenter, owner);
    scanOutdatedEvents(owner, readClock(), asker);
    if (ending && ending()) return;
    loadEvents(owner);
}

}  // namespace quillo
