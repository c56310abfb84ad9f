// The CUPS half of the printer backend: the module "quillo-cups.so"
// (core/module_loader.h), which alone links libcups, opened the first time the
// spooler is asked, so that a start of the program does not load CUPS and
// what it brings (GnuTLS, Kerberos, Avahi). The program draws the document;
// the module lists the destinations and hands the finished document to the
// server.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/printer.h"

namespace quillo {

// One job on one queue, on its own connection to the server.
struct CupsJob;

// The module's table. Its functions throw nothing.
struct CupsTable {
    std::uint32_t abi;
    // The destinations of the server libcups is configured for; not reached
    // where it does not answer; a list that memory could not be had for is
    // left empty with its flag cleared.
    void (*list)(SpoolListing& listing) noexcept;
    // A connection for one job on `queue`; nullptr where the server does not
    // answer.
    CupsJob* (*connect)(const char* queue) noexcept;
    // Creates the job named `name` with the page size of the document and
    // opens its PDF document; false when the server refuses either.
    bool (*startDocument)(CupsJob* job, const char* name) noexcept;
    // Sends the whole document and closes it: the job is printed.
    void (*finishDocument)(CupsJob* job, const char* pdf, std::size_t size) noexcept;
    // Cancels a job begun but not finished, and closes the connection.
    void (*close)(CupsJob* job) noexcept;
};

// Raised whenever the table, or what it passes, changes.
inline constexpr std::uint32_t CupsAbi = 1;
inline constexpr const char* CupsModule = "quillo-cups.so";
inline constexpr const char* CupsEntry = "quillo_cups";

}  // namespace quillo
