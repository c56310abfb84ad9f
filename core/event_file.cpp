/*
 * Identifies a file by device, inode, size and modification time, reads its whole records in one
 * piece and keeps one such read for later readers. A single slot holds the content, and a count of
 * living EventFileHold objects governs it: content is stored only while the count is above zero
 * and dropped when it returns to zero. A reader asks heldEventFile first and, on nullptr, reads
 * the file itself and may pass the result to holdEventFile.
 */
#include "core/event_file.h"

#include <sys/stat.h>

#include <optional>

#include "core/clock.h"
#include "core/event_record.h"
#include "core/file_io.h"

namespace quillo {

namespace {

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

int Holds = 0;
std::optional<EventFileContent> Held;

}  // namespace

FileIdentity identityOfOpenFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? identityOf(st) : FileIdentity{};
}

FileIdentity identityOfFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

bool readEventFileContent(int fd, const std::string& path, EventFileContent& out) {
    out.path = path;
    out.identity = identityOfOpenFile(fd);
    if (out.identity.size < 0) return false;
    // Rounds down to whole records: 400 bytes give 2 * 168 = 336, and the last 64 are not read.
    const auto whole = static_cast<std::size_t>(out.identity.size / static_cast<std::int64_t>(RecordSize)) * RecordSize;
    auto bytes = readUpTo(fd, whole);
    if (!bytes || bytes->size() != whole) return false;
    out.bytes = std::move(*bytes);
    // Written meanwhile: what was read may be neither the old nor the new
    // content, and is not held.
    if (identityOfOpenFile(fd) != out.identity) out.identity = FileIdentity{};
    return true;
}

EventFileHold::EventFileHold() { ++Holds; }

EventFileHold::~EventFileHold() {
    // Holds may nest; only the end of the last one drops the content.
    if (--Holds == 0) Held.reset();
}

bool eventFileHeld() { return Holds > 0; }

const EventFileContent* heldEventFile(const std::string& path) {
    // The default identity is refused here because identityOfFile gives the same value when stat
    // fails, and the comparison below would then match.
    if (Holds == 0 || !Held || Held->path != path || Held->identity == FileIdentity{}) return nullptr;
    return identityOfFile(path) == Held->identity ? &*Held : nullptr;
}

void holdEventFile(EventFileContent content) {
    if (Holds > 0) Held = std::move(content);
}

void forgetHeldEventFile() { Held.reset(); }

void openEventFileAtStart(DueCheckState& dueCheck, AlertPresenter& presenter, OutdatedEventAsker& asker, Owner owner,
                          const std::function<bool()>& ending) {
    const EventFileHold readOnce;
    // What fell due while the program was not running, before the outdated
    // events are offered for deletion.
    catchUpAtStart(dueCheck, readClock(), presenter, owner);
    scanOutdatedEvents(owner, readClock(), asker);
    if (ending && ending()) return;
    loadEvents(owner);
}

}  // namespace quillo
