// A guard of one running copy per display that needs no file: an X selection
// named after the user, owned by a window of this process. The X server lets
// go of it when the process's connection closes, however the process ends.
#pragma once

#include "platform/single_instance.h"

namespace quillo {

// Takes the selection unless another client owns it. Unusable without an X11
// connection.
GuardLock claimDisplaySelection();

}  // namespace quillo
