// Fuzzes the iCalendar import: the input is the .ics file. Besides surviving
// any content, a damaged file gives no records, and every record the import
// does give is one the editor could have stored, and comes back unchanged
// through an export and a second import.

#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <string_view>

#include "core/event_record.h"
#include "core/event_validation.h"
#include "core/icalendar.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quillo;
using quillo::fuzz::fail;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CalendarImport got = importCalendar(text, static_cast<int>(size % 2));
    if (got.damaged) {
        if (!got.records.empty() || !got.notes.empty()) fail("a damaged file gave events");
        return 0;
    }
    for (const ImportNote& note : got.notes)
        if (note.reason.empty()) fail("a note without its reason");
    for (const EventRecord& r : got.records) {
        EventRecord checked = r;
        const EditorVerdict verdict = checkEditedEvent(checked, 1);
        if (!verdict.store || !verdict.messages.empty() || !(checked == r))
            fail("an imported record the editor would not store as it is");
        if (r.everyYear == 0 && r.everyMonth == 0 && !isWeekly(r) && (r.year < 1996 || r.year > 2099))
            fail("a one-time event outside the editor's years");
        if (recordText(r).size() > MaxTextLength) fail("a text longer than the record holds");
    }
    const CalendarImport again = importCalendar(exportCalendar(got.records, 0), 1);
    if (again.damaged || !again.notes.empty() || again.records != got.records)
        fail("imported records do not come back through an export");
    return 0;
}
