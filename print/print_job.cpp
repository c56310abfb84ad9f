/*
 * Opens the printer first, then brings the event table up to date, has layoutPrint work out the
 * pages and sends them to the device text by text. A device that does not open or refuses the
 * document ends the job with a message.
 */
#include "print/print_job.h"

#include "core/clock.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "core/settings.h"
#include "platform/message_box.h"
#include "print/print_layout.h"
#include "print/printer_choice.h"

namespace quillo {

PrinterDescription PrinterTarget;

void printEvents(QWidget* owner, int range, int detailed) {
    const Owner messageOwner = ownerOf(owner);
    std::unique_ptr<PrintDevice> device = spooler().open(PrinterTarget);
    if (!device) {
        showError(messageOwner, DeviceFailedMessage);
        return;
    }
    const ClockReading today = readClock();
    // Sorted before loading, as layoutPrint keeps the table's order within a day and does no
    // sorting itself.
    sortEventsByDate(messageOwner);
    loadEvents(messageOwner);
    const PrintLayout layout =
        layoutPrint(today.day, today.month, today.year, range, detailed, AppSettings.language, EventTable);
    if (layout.pages.empty()) return;  // an empty table prints nothing
    if (!device->startDocument(layout.documentName)) {
        showError(messageOwner, PrinterRefusedMessage);
        return;
    }
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        // Called between pages only: three pages take two calls.
        if (page > 0) device->newPage();
        for (const PrintText& t : layout.pages[page]) device->drawText(t.x, t.y, t.text);
    }
    device->endDocument();
}

}  // namespace quillo
