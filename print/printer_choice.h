// Finding the default printer in a look at the spooler, decided without a
// window: the checks in their order, each failure with its message.
#pragma once

#include "core/message.h"
#include "platform/printer.h"

namespace quillo {

enum class PrinterChoice {
    Found,
    NoService,        // the print service does not answer
    NoDevice,         // no printer device at all
    NoMemory,         // no storage for a list
    NoQueue,          // no queue at all
    NoDefaultQueue,   // the default queue is not among the queues
    NoDefaultDevice,  // no device is named like the default queue
};

// The default queue's name: the profile value up to its first ";".
std::string defaultQueueName(const std::string& profileValue);

// The driver name as the job gets it: up to the first "." (all of it without one).
std::string driverNameOf(const std::string& queueDriverName);

// Walks the queues, then the devices, in the spooler's order, for the first
// whose name is the default queue's; on Found `printer` is filled.
PrinterChoice choosePrinter(const SpoolListing& listing, PrinterDescription& printer);

// The message for a failed choice.
const Text& printerChoiceMessage(PrinterChoice choice);

inline constexpr Text NoDeviceMessage{"Keine Druckertreiber installiert!", "No Printer-Driver installed!"};
inline constexpr Text NoMemoryMessage{"Nicht genug Speicher!", "Not enough memory!"};
inline constexpr Text NoQueueMessage{"Keine Queues installiert!", "No Queues installed!"};
inline constexpr Text NoDefaultQueueMessage{"Standardwarteschlange nicht gefunden!", "Standardqueue not found!"};
inline constexpr Text NoDefaultDeviceMessage{"Standarddruckertreiber nicht gefunden!",
                                             "Standardprinterdriver not found!"};
// The print job's own messages; a print service that does not answer is the
// device that cannot be opened.
inline constexpr Text DeviceFailedMessage{"Kann Druckdevice nicht öffnen!", "Can't open Printerdevice!"};
inline constexpr Text PrinterRefusedMessage{"Kann nicht auf Drucker zugreifen!", "Can't get the printer!"};

}  // namespace quillo
