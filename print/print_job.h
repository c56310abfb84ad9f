// The print job: the events of one day, a week or a month from today on the
// printer the print dialog found, drawn as the layout gives them.
#pragma once

#include "platform/printer.h"

class QWidget;

namespace quillo {

// The printer the print dialog found, for the print job.
extern PrinterDescription PrinterTarget;

// Prints the run of days for `range` (0..3), detailed (1) or short (0), on
// PrinterTarget. Messages are owned by `owner`. The event file is left
// sorted by date and EventTable freshly loaded.
void printEvents(QWidget* owner, int range, int detailed);

}  // namespace quillo
