/*
 * Matches the default queue's name with a queue and with a device, and builds the printer's
 * description from both. The checks stop at the first one that fails, and printerChoiceMessage
 * gives the text for that result.
 */
#include "print/printer_choice.h"

namespace quillo {

std::string defaultQueueName(const std::string& profileValue) {
    // Without a ";" find gives npos and substr keeps the whole value; "Q1;Q2;" gives "Q1".
    return profileValue.substr(0, profileValue.find(';'));
}

std::string driverNameOf(const std::string& queueDriverName) {
    return queueDriverName.substr(0, queueDriverName.find('.'));
}

PrinterChoice choosePrinter(const SpoolListing& listing, PrinterDescription& printer) {
    if (!listing.reached) return PrinterChoice::NoService;
    const std::string name = defaultQueueName(listing.defaultQueue);
    // The count is tested before the storage flag, so a count of 0 is reported as no device,
    // whatever the flag says.
    if (listing.deviceCount == 0) return PrinterChoice::NoDevice;
    if (!listing.deviceMemory) return PrinterChoice::NoMemory;
    if (listing.queueCount == 0) return PrinterChoice::NoQueue;
    if (!listing.queueMemory) return PrinterChoice::NoMemory;
    const SpoolQueue* queue = nullptr;
    for (const SpoolQueue& q : listing.queues)
        if (q.name == name) {
            queue = &q;
            break;
        }
    if (queue == nullptr) return PrinterChoice::NoDefaultQueue;
    const SpoolDevice* device = nullptr;
    for (const SpoolDevice& d : listing.devices)
        if (d.name == name) {
            device = &d;
            break;
        }
    if (device == nullptr) return PrinterChoice::NoDefaultDevice;
    // The address comes from the device, the driver's name and data from the queue. After a
    // failure printer is left as it was.
    printer = {device->logicalAddress, driverNameOf(queue->driverName), queue->driverData};
    return PrinterChoice::Found;
}

const Text& printerChoiceMessage(PrinterChoice choice) {
    static constexpr Text None{"", ""};
    switch (choice) {
    case PrinterChoice::NoService: return DeviceFailedMessage;
    case PrinterChoice::NoDevice: return NoDeviceMessage;
    case PrinterChoice::NoMemory: return NoMemoryMessage;
    case PrinterChoice::NoQueue: return NoQueueMessage;
    case PrinterChoice::NoDefaultQueue: return NoDefaultQueueMessage;
    case PrinterChoice::NoDefaultDevice: return NoDefaultDeviceMessage;
    case PrinterChoice::Found: break;
    }
    return None;
}

}  // namespace quillo
