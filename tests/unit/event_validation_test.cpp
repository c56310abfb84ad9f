/*
 * Checks what becomes of an edited event before it is stored, and which texts an event can hold.
 * checkEditedEvent changes the record in place and returns whether to store it together with the
 * messages to show, so the first test compares the record, the flag and the messages for every
 * case. The second test asks storableAsEventText about single strings. The language is passed as
 * an argument, so the cases depend on no global setting and can stand in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_validation.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::wholeDay;
using test::yearly;
using Texts = std::vector<std::string>;

// Works on its own copy, so a case can derive a record within an initialiser. Calls nest, the
// inner change being applied first. Lambdas fit the plain function pointer as long as they capture
// nothing.
EventRecord with(EventRecord r, void (*change)(EventRecord&)) {
    change(r);
    return r;
}

void warnHour(EventRecord& r) { r.warnHourBefore = 1; }
void warnDay(EventRecord& r) { r.warnDayBefore = 1; }
void warnBoth(EventRecord& r) { r.warnHourBefore = r.warnDayBefore = 1; }
// Gives the record a last-shown date and a deletion mark. The case using it expects a plain
// oneTime record back, so storing has to reset all four fields.
void shownAndMarked(EventRecord& r) {
    r.lastDay = 12;
    r.lastMonth = 5;
    r.lastYear = 1998;
    r.deleted = 1;
}

TEST(CheckEditedEvent, NormalFormMessagesAndWhatIsStored) {
    struct Case {
        const char* shows;
        EventRecord built;  // as the controls give it
        // 0 gives the German messages and 1 the English ones.
        int language;
        bool store;
        Texts messages;
        EventRecord stored;  // the record after the checks (discarded when not stored)
    };
    // The cases fix an order: normal form, then the date, then the notices. The 31st of April
    // passes with everyMonth set because the month is cleared before the date is checked. A
    // whole-day event at 0:00 gives no message because its one-hour notice is already gone. On the
    // 31st of September the date check ends the work, so the impossible notice at 0:30 is neither
    // reported nor cleared.
    const Case cases[] = {
        {"a plain event is stored as built", oneTime("a", 12, 5, 1998, 14, 30), 0, true, {},
         oneTime("a", 12, 5, 1998, 14, 30)},
        {"whole day clears the time and the one-hour notice",
         with(with(oneTime("a", 12, 5, 1998, 14, 30), [](EventRecord& r) { r.wholeDay = 1; }), warnHour), 0, true, {},
         wholeDay(oneTime("a", 12, 5, 1998))},
        {"every year clears the year", with(oneTime("a", 12, 5, 1998, 9, 0), [](EventRecord& r) { r.everyYear = 1; }),
         0, true, {}, yearly("a", 12, 5, 9, 0)},
        {"every month clears month and year",
         with(oneTime("a", 12, 5, 1998, 9, 0), [](EventRecord& r) { r.everyMonth = 1; }), 0, true, {},
         monthly("a", 12, 9, 0)},
        {"weekdays clear the date and, silently, the one-day notice",
         with(with(oneTime("a", 1, 5, 1998, 9, 0), [](EventRecord& r) { r.onMonday = r.onFriday = 1; }), warnDay), 0,
         true, {}, weekly("a", {1, 5}, 9, 0)},
        {"saving makes the event never shown and unmarks it", with(oneTime("a", 12, 5, 1998), shownAndMarked), 0,
         true, {}, oneTime("a", 12, 5, 1998)},
        {"no 31st in April", oneTime("a", 31, 4, 1998), 0, false, {"Es gibt im April keinen 31.!"},
         oneTime("a", 31, 4, 1998)},
        {"no 31st in June, English", oneTime("a", 31, 6, 1998), 1, false, {"There's no 31th in June!"},
         oneTime("a", 31, 6, 1998)},
        {"no 31st in February", oneTime("a", 31, 2, 1998), 0, false, {"Es gibt im Februar keinen 31.!"},
         oneTime("a", 31, 2, 1998)},
        {"no 30th in February", oneTime("a", 30, 2, 1998), 1, false, {"There's no 30th in February!"},
         oneTime("a", 30, 2, 1998)},
        {"a 31st in March", oneTime("a", 31, 3, 1998), 0, true, {}, oneTime("a", 31, 3, 1998)},
        {"the 29th of February in a common year", oneTime("a", 29, 2, 1997), 0, true, {}, oneTime("a", 29, 2, 1997)},
        {"the 31st every month",
         with(oneTime("a", 31, 4, 1998), [](EventRecord& r) { r.everyMonth = 1; }), 0, true, {}, monthly("a", 31)},
        {"an impossible date keeps the notice checks from running",
         with(oneTime("a", 31, 9, 1998, 0, 30), warnHour), 0, false, {"Es gibt im September keinen 31.!"},
         with(oneTime("a", 31, 9, 1998, 0, 30), warnHour)},
        {"no notice an hour before 0:30", with(oneTime("a", 12, 5, 1998, 0, 30), warnHour), 0, true,
         {"Kann nicht eine Stunde vor 0:xx Uhr warnen!"}, oneTime("a", 12, 5, 1998, 0, 30)},
        {"no notice a day before the 1st", with(oneTime("a", 1, 5, 1998, 9, 0), warnDay), 1, true,
         {"Can't warn one day before the first of a month!"}, oneTime("a", 1, 5, 1998, 9, 0)},
        {"both notices impossible, both messages in this order", with(oneTime("a", 1, 5, 1998, 0, 5), warnBoth), 0,
         true, {"Kann nicht eine Stunde vor 0:xx Uhr warnen!", "Kann nicht einen Tag vor dem Monatsersten warnen!"},
         oneTime("a", 1, 5, 1998, 0, 5)},
        {"a whole-day event at 0:00 has no one-hour notice to complain about",
         with(with(oneTime("a", 12, 5, 1998), [](EventRecord& r) { r.wholeDay = 1; }), warnHour), 0, true, {},
         wholeDay(oneTime("a", 12, 5, 1998))},
        {"possible notices stay", with(oneTime("a", 2, 5, 1998, 1, 0), warnBoth), 0, true, {},
         with(oneTime("a", 2, 5, 1998, 1, 0), warnBoth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The check writes into its argument, so it gets a copy and the table stays as written.
        EventRecord r = c.built;
        const EditorVerdict verdict = checkEditedEvent(r, c.language);
        // A message does not imply a refusal. An impossible date is refused, while an impossible
        // notice is reported, removed from the record and the event still stored.
        EXPECT_EQ(verdict.store, c.store);
        // Comparing the vectors also fixes the order: the one-hour message comes before the
        // one-day message.
        EXPECT_EQ(verdict.messages, c.messages);
        EXPECT_EQ(r, c.stored);
    }
}

// A text passes only if each character exists in the code page itself; a similar substitute does
// not count. Umlauts, ½ and box-drawing characters are in it, the euro sign and low quotation
// marks are not. Input that is not valid UTF-8, such as the lone lead byte C3, is refused too.
TEST(StorableAsEventText, OnlyWhatCodePage850HoldsUnchanged) {
    struct Case {
        const char* text;
        bool storable;
    };
    const Case cases[] = {
        {"", true},
        {"Zahnarzt 14:30", true},
        {"Müller, Straße, Café, Ærø, ½ ± §", true},
        {"Box ╔═╗ ░▒▓", true},
        {"20 €", false},
        {"Ŝ", false},
        {"„Zitat“", false},
        {"emoji \xF0\x9F\x98\x80", false},
        {"broken \xC3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(storableAsEventText(c.text), c.storable);
    }
    // This case cannot stand in the table, whose const char* would end at the zero byte and test
    // just "a". The explicit length of 3 keeps the zero and the b.
    EXPECT_FALSE(storableAsEventText(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace quillo
