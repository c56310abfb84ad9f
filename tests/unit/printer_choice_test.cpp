// Finding the default printer: the order of the checks, the exact names
// compared, and what the print job is handed.
#include <gtest/gtest.h>

#include "print/printer_choice.h"

namespace quillo {
namespace {

// The counts are read before the vectors are moved into the listing, as a moved-from vector no
// longer has a reliable size. The reached and memory flags keep their defaults; tests clear one to
// play a failure.
SpoolListing listing(std::string defaultQueue, std::vector<SpoolDevice> devices, std::vector<SpoolQueue> queues) {
    SpoolListing l;
    l.defaultQueue = std::move(defaultQueue);
    l.deviceCount = devices.size();
    l.devices = std::move(devices);
    l.queueCount = queues.size();
    l.queues = std::move(queues);
    return l;
}

// The queue's name is repeated inside its driver data, so a result shows the data of which queue
// name was handed over.
SpoolQueue queue(const char* name, const char* driver) { return {name, driver, {name, {{"copies", name}}}}; }

TEST(PrinterChoice, ChecksInOrderWithTheirMessages) {
    // It has no devices either, so NoService is expected only if the service is checked before the
    // device count.
    SpoolListing unreached = listing("", {}, {});
    unreached.reached = false;
    SpoolListing noDeviceMemory = listing("", {{"a", "x"}}, {});
    noDeviceMemory.deviceMemory = false;
    SpoolListing noQueueMemory = listing("", {{"a", "x"}}, {queue("a", "d")});
    noQueueMemory.queueMemory = false;
    struct Case {
        const char* shows;
        SpoolListing listing;
        PrinterChoice choice;
        const char* german;
        const char* english;
    };
    // The rows follow the order of the checks: service, device count, device memory, queue count,
    // queue memory, default queue, default device. Where several things are missing, the earliest
    // check decides: the second row has neither devices nor queues and must report NoDevice.
    const Case cases[] = {
        {"no print service", unreached, PrinterChoice::NoService, "Kann Druckdevice nicht öffnen!",
         "Can't open Printerdevice!"},
        {"no device comes before no queue", listing("a;", {}, {}), PrinterChoice::NoDevice,
         "Keine Druckertreiber installiert!", "No Printer-Driver installed!"},
        {"no memory for the devices", noDeviceMemory, PrinterChoice::NoMemory, "Nicht genug Speicher!",
         "Not enough memory!"},
        {"no queue", listing("a;", {{"a", "x"}}, {}), PrinterChoice::NoQueue, "Keine Queues installiert!",
         "No Queues installed!"},
        {"no memory for the queues", noQueueMemory, PrinterChoice::NoMemory, "Nicht genug Speicher!",
         "Not enough memory!"},
        {"no default at all", listing("", {{"a", "x"}}, {queue("a", "d")}), PrinterChoice::NoDefaultQueue,
         "Standardwarteschlange nicht gefunden!", "Standardqueue not found!"},
        {"names compare exactly", listing("A;", {{"a", "x"}}, {queue("a", "d")}), PrinterChoice::NoDefaultQueue,
         "Standardwarteschlange nicht gefunden!", "Standardqueue not found!"},
        {"the device must carry the queue's name", listing("a;", {{"b", "x"}}, {queue("a", "d")}),
         PrinterChoice::NoDefaultDevice, "Standarddruckertreiber nicht gefunden!", "Standardprinterdriver not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        PrinterDescription printer;
        EXPECT_EQ(choosePrinter(c.listing, printer), c.choice);
        EXPECT_STREQ(pick(printerChoiceMessage(c.choice), 0), c.german);
        EXPECT_STREQ(pick(printerChoiceMessage(c.choice), 1), c.english);
        // A failed choice must leave the description as it was constructed, with nothing half
        // filled in.
        EXPECT_EQ(printer, PrinterDescription{});
    }
}

TEST(PrinterChoice, FirstOfEachNameGivesTheTarget) {
    struct Case {
        const char* shows;
        const char* profile;
        const char* driverName;
        const char* expectedDriver;
    };
    // The driver name ends at its first dot, so "A.B.C" gives "A", and the rest of the text is
    // dropped.
    const Case cases[] = {
        {"driver dot device gives the driver", "lab;", "IBMNULL.IBM Null Printer", "IBMNULL"},
        {"no dot: the whole name", "lab;", "Generic CUPS-PDF Printer", "Generic CUPS-PDF Printer"},
        {"the profile value is cut at its first ;", "lab;other;", "PSCRIPT.Laser", "PSCRIPT"},
        {"a value without ; is the name", "lab", "A.B.C", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // "other" comes first in both lists, so taking the first entry without comparing names
        // would fail. "lab" appears twice in each, and the first one has to win.
        const SpoolListing l = listing(c.profile, {{"other", "o:/"}, {"lab", "cups-pdf:/"}, {"lab", "second:/"}},
                                       {queue("other", "X.Y"), queue("lab", c.driverName), queue("lab", "later.q")});
        PrinterDescription printer;
        ASSERT_EQ(choosePrinter(l, printer), PrinterChoice::Found);
        // The second "lab" device would give "second:/" here.
        EXPECT_EQ(printer.logicalAddress, "cups-pdf:/");
        EXPECT_EQ(printer.driverName, c.expectedDriver);
        // Both "lab" queues carry equal data, so this shows only that the data belongs to that
        // name. Which of the two was taken is seen in the driver name, where the later one would
        // give "later".
        EXPECT_EQ(printer.driverData, (DriverData{"lab", {{"copies", "lab"}}}));
    }
}

}  // namespace
}  // namespace quillo
