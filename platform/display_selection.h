// A guard of one running copy per display that needs no file: an X selection
// named after the user, owned by a window of this process. The X server lets
// go of it when the process's connection closes, however the process ends.
#pragma once

#include <functional>

#include "platform/single_instance.h"

namespace quillo {

// Takes the selection unless another client owns it. Unusable without an X11
// connection.
GuardLock claimDisplaySelection();

// For a copy that was refused: asks the copy owning the selection on this
// display to bring its window to the front, with a client message to the
// selection's owner window. False when nobody owns it or there is no X11.
bool askSelectionOwnerToRaise();

// Runs `raise` (from the event loop) whenever another copy asks through
// askSelectionOwnerToRaise, while this process holds the selection. The
// message carries no data to act on: whoever can send it could raise the
// window by other means as well.
void onRaiseRequest(std::function<void()> raise);

}  // namespace quillo
