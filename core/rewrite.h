// The rewrite protocol of the event file: the records kept go into
// "Quillo!.tmp" in the working directory, which then takes the event file's
// place as a whole (replaceFile). Every operation that drops or reorders
// records goes this way, so the event file is never partly written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/event_record.h"
#include "core/file_io.h"
#include "core/message.h"

namespace quillo {

// CopyFailed: the event file could not be replaced (it is as it was).
enum class RewriteResult { Done, CopyFailed };

// One rewrite. Made, it creates "Quillo!.tmp" (which must not exist yet, so
// a leftover one stops every rewrite); test it before going on. complete
// writes the records kept into it, puts it in place of the event file at
// `eventPath` and removes it. A rewrite given up before that (abandon, or
// going out of scope) closes and removes the "Quillo!.tmp" it created.
class EventRewrite {
public:
    EventRewrite();
    ~EventRewrite() { abandon(); }
    EventRewrite(const EventRewrite&) = delete;
    EventRewrite& operator=(const EventRewrite&) = delete;

    // Whether "Quillo!.tmp" was created and the rewrite can go on.
    explicit operator bool() const { return static_cast<bool>(temp_); }

    RewriteResult complete(const std::string& eventPath, const std::vector<EventRecord>& keep);
    // The same with the records to write given by address, in order.
    RewriteResult complete(const std::string& eventPath, const std::vector<const EventRecord*>& keep);

    void abandon();

private:
    FileHandle temp_;
};

// Reads every record of the open event file `file` for `rewrite`; `keep`
// decides for each record (given its index, and free to change it) whether
// it goes into the new file. On a read error the rewrite is abandoned and the
// read message shown: nothing is returned, so no file is ever rewritten from
// part of the old one.
std::optional<std::vector<EventRecord>> readForRewrite(
    Owner owner, FileHandle file, EventRewrite& rewrite, const std::function<bool(std::int64_t, EventRecord&)>& keep);

// Removes a "Quillo!.tmp" in the working directory, if there is one.
void removeTempFile();

// "Kann Datei nicht kopieren!": a rewrite could not put its result in place.
void showCopyFailed(Owner owner);

// "Quillo!.tmp" could not be created: the sorts and the outdated-event scan
// say TempFailed, the delete its own spelling.
inline constexpr Text TempFailed{"Kann nicht in QUILLO!.TMP schreiben!", "Can't write QUILLO!.TMP !"};
inline constexpr Text TempFailedOnDelete{"Kann nicht in QUILLO!.TMP schreiben!", "Cant's write QUILLO!.TMP !"};
// German only.
inline constexpr Text CopyFailed{"Kann Datei nicht kopieren!", "Kann Datei nicht kopieren!"};

}  // namespace quillo
