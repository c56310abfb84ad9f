// The module "quillo-cups.so": the destinations and jobs of CUPS, as the
// table of platform/printer_cups.h. No Qt here.
#include "platform/printer_cups.h"

#include <cups/cups.h>

#include <string>

namespace quillo {

struct CupsJob {
    http_t* http = nullptr;
    std::string queue;
    int job = 0;
    bool finished = false;
};

}  // namespace quillo

namespace {

using namespace quillo;

// The page size as CUPS names it for the job: 241 x 297 mm.
constexpr const char* JobMedia = "Custom.241x297mm";

// The connection to the server libcups is configured for; nullptr when it
// does not answer.
http_t* connectToServer() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// The destinations are both the queues and the devices; the default
// destination is the default queue.
void listDestinations(SpoolListing& listing) noexcept {
    listing.reached = true;
    http_t* http = connectToServer();
    if (http == nullptr) {
        listing.reached = false;
        return;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    std::size_t queues = 0;
    for (int i = 0; i < count; ++i)
        if (dests[i].instance == nullptr) ++queues;
    try {
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance != nullptr) continue;  // an lpoptions instance is no queue of its own
            const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
            const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options);
            DriverData data{d.name, {}};
            for (int o = 0; o < d.num_options; ++o) data.options.push_back({d.options[o].name, d.options[o].value});
            listing.devices.push_back({d.name, uri != nullptr ? uri : ""});
            listing.queues.push_back({d.name, model != nullptr ? model : "", std::move(data)});
            if (d.is_default) listing.defaultQueue = std::string(d.name) + ";";
        }
        for (int i = 0; i < count; ++i)  // a default instance names its queue
            if (dests[i].is_default && listing.defaultQueue.empty())
                listing.defaultQueue = std::string(dests[i].name) + ";";
        listing.deviceCount = listing.devices.size();
        listing.queueCount = listing.queues.size();
    } catch (...) {
        listing.devices.clear();
        listing.queues.clear();
        listing.deviceCount = listing.queueCount = queues;
        listing.deviceMemory = listing.queueMemory = false;
    }
    cupsFreeDests(count, dests);
    httpClose(http);
}

CupsJob* connectJob(const char* queue) noexcept {
    http_t* http = connectToServer();
    if (http == nullptr) return nullptr;
    try {
        return new CupsJob{http, queue};
    } catch (...) {
        httpClose(http);
        return nullptr;
    }
}

bool startDocument(CupsJob* job, const char* name) noexcept {
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("media", JobMedia, 0, &options);
    job->job = cupsCreateJob(job->http, job->queue.c_str(), name, count, options);
    cupsFreeOptions(count, options);
    if (job->job == 0) return false;
    return cupsStartDocument(job->http, job->queue.c_str(), job->job, name, CUPS_FORMAT_PDF, 1) ==
           HTTP_STATUS_CONTINUE;
}

void finishDocument(CupsJob* job, const char* pdf, std::size_t size) noexcept {
    cupsWriteRequestData(job->http, pdf, size);
    cupsFinishDocument(job->http, job->queue.c_str());
    job->finished = true;
}

void closeJob(CupsJob* job) noexcept {
    if (job->job != 0 && !job->finished) cupsCancelJob2(CUPS_HTTP_DEFAULT, job->queue.c_str(), job->job, 0);
    httpClose(job->http);
    delete job;
}

constexpr CupsTable Table{CupsAbi, listDestinations, connectJob, startDocument, finishDocument, closeJob};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* quillo_cups(std::uint32_t abi) {
    return abi == CupsAbi ? &Table : nullptr;
}
