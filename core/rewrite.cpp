#include "core/rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "core/event_table.h"

namespace quillo {

namespace {

std::vector<std::uint8_t> encodeRecords(const std::vector<const EventRecord*>& records) {
    std::vector<std::uint8_t> bytes(records.size() * RecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) encodeRecord(*records[i], bytes.data() + i * RecordSize);
    return bytes;
}

}  // namespace

EventRewrite::EventRewrite() : temp_(::open(TempFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) {}

void EventRewrite::abandon() {
    if (!temp_) return;
    temp_.close();
    removeTempFile();
}

RewriteResult EventRewrite::complete(const std::string& eventPath, const std::vector<EventRecord>& keep) {
    std::vector<const EventRecord*> list;
    list.reserve(keep.size());
    for (const EventRecord& r : keep) list.push_back(&r);
    return complete(eventPath, list);
}

// The kept records go into "Quillo!.tmp" and it is renamed over the event
// file, which puts it in place and removes it in one step. Where that cannot
// be done or would change what the event file is, replaceFile finds the other
// way, and "Quillo!.tmp" is removed afterwards.
RewriteResult EventRewrite::complete(const std::string& eventPath, const std::vector<const EventRecord*>& keep) {
    StagingFile staging{std::move(temp_), TempFileName};
    const bool replaced = replaceFile(eventPath, encodeRecords(keep), &staging);
    if (!staging.renamed) removeTempFile();
    return replaced ? RewriteResult::Done : RewriteResult::CopyFailed;
}

std::optional<std::vector<EventRecord>> readForRewrite(
    Owner owner, FileHandle file, EventRewrite& rewrite, const std::function<bool(std::int64_t, EventRecord&)>& keep) {
    RecordReader reader(file.fd());
    std::vector<EventRecord> kept;
    EventRecord r;
    for (std::int64_t i = 0; reader.next(r); ++i)
        if (keep(i, r)) kept.push_back(r);
    const bool readAll = !reader.failed();
    file.close();
    if (!readAll) {
        rewrite.abandon();
        showError(owner, ReadFailed);
        return std::nullopt;
    }
    return kept;
}

void removeTempFile() { ::unlink(TempFileName); }

void showCopyFailed(Owner owner) {
    showGermanError(owner, CopyFailed);
}

}  // namespace quillo
