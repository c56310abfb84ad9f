// The spooler as the print dialog and the print job see it: the printer
// devices and queues with the default queue's name, and a queued device that
// takes one document of text drawn at points in 0.1 mm on a 241 x 297 mm page.
// On this system the spooler is CUPS and the document goes to it as PDF.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillo {

struct SpoolOption {
    std::string name;
    std::string value;

    bool operator==(const SpoolOption&) const = default;
};

// What the queue gives the device: on CUPS the destination's name and
// options, passed on untouched.
struct DriverData {
    std::string queueName;
    std::vector<SpoolOption> options;

    bool operator==(const DriverData&) const = default;
};

struct SpoolDevice {
    std::string name;
    std::string logicalAddress;  // on CUPS the device URI
};

struct SpoolQueue {
    std::string name;
    std::string driverName;  // driver "." device; on CUPS the make and model
    DriverData driverData;
};

// One look at the spooler. The counts come first: a list whose storage could
// not be had is left empty with its flag cleared.
struct SpoolListing {
    bool reached = true;        // false: the print service does not answer
    std::string defaultQueue;   // the default queue's name followed by ";", or ""
    std::size_t deviceCount = 0;
    bool deviceMemory = true;
    std::vector<SpoolDevice> devices;
    std::size_t queueCount = 0;
    bool queueMemory = true;
    std::vector<SpoolQueue> queues;
};

// The printer the print job opens.
struct PrinterDescription {
    std::string logicalAddress;
    std::string driverName;
    DriverData driverData;

    bool operator==(const PrinterDescription&) const = default;
};

// A queued printer device with one document. Units are 0.1 mm from the
// lower-left corner of the page; text is drawn at its baseline point in the
// device's default font.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // Starts the document; false when the printer refuses it.
    virtual bool startDocument(const std::string& name) = 0;
    virtual void drawText(int x, int y, const std::string& utf8) = 0;
    virtual void newPage() = 0;
    // Ends the document and hands it to the spooler.
    virtual void endDocument() = 0;
};

class Spooler {
public:
    virtual ~Spooler() = default;
    virtual SpoolListing list() = 0;
    // Nothing when the device cannot be opened.
    virtual std::unique_ptr<PrintDevice> open(const PrinterDescription& printer) = 0;
};

// The spooler in use: CUPS unless a test has set another (nullptr restores it).
Spooler& spooler();
void setSpooler(Spooler* replacement);

// The CUPS spooler: the destinations are both the queues and the devices,
// the default destination is the default queue. It talks to the server that
// libcups is configured for (CUPS_SERVER, client.conf), through the module
// of platform/printer_cups.h, opened when the spooler is first asked; without
// the module the print service counts as not answering.
std::unique_ptr<Spooler> makeCupsSpooler();

// A device that writes the document as PDF (241 x 297 mm, 254 dpi, no
// margins) to `path`; for looking at what is printed without a printer.
std::unique_ptr<PrintDevice> makePdfFileDevice(const std::string& path);

}  // namespace quillo
