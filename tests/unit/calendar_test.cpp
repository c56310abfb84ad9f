/*
 * Checks the weekday of a date, 0 for Sunday to 6 for Saturday, against known dates and the C
 * library, and then whether a day has events. hasEventOn reads the event file into the shared
 * EventTable, so its tests first write the file, or leave it out, and may find the table filled by
 * earlier use.
 */
#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/event_table.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using test::monthly;
using test::oneTime;
using test::weekly;
using test::yearly;

TEST(DayOfWeek, KnownDates) {
    struct Case {
        unsigned day, month, year;
        int weekday;
    };
    // In C++ the remainder of a negative sum is negative too, so such a date needs a correction to
    // land in 0 to 6. A day past the end of its month counts on into the next one.
    const Case cases[] = {
        {12, 5, 1996, 0}, {1, 3, 2000, 3}, {1, 1, 2000, 6}, {1, 3, 1900, 4}, {1, 3, 2100, 1},
        {2, 1, 2001, 2},  // the sum is negative here
        {29, 2, 2000, 2}, {22, 12, 2026, 2}, {1, 1, 1, 1},
        {31, 4, 1998, 5},  // = 01.05.1998
        {29, 2, 1998, 0},  // = 01.03.1998
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        EXPECT_EQ(dayOfWeek(c.year, c.month, c.day), c.weekday);
    }
}

TEST(DayOfWeek, AgreesWithTheCLibraryOverManyYears) {
    for (int year = 1900; year < 2200; year += 7)
        for (int month = 1; month <= 12; ++month) {
            std::tm t{};
            t.tm_year = year - 1900;
            t.tm_mon = month - 1;
            // The 13th exists in every month, so no date rolls over.
            t.tm_mday = 13;
            t.tm_hour = 12;
            // timegm fills in tm_wday from the other fields and works in UTC, so the time zone of
            // the machine cannot shift the day.
            timegm(&t);
            EXPECT_EQ(dayOfWeek(static_cast<unsigned>(year), static_cast<unsigned>(month), 13), t.tm_wday)
                << month << "/" << year;
        }
}

class HasEventOnTest : public test::WorkDirTest {};

TEST_F(HasEventOnTest, EachKindMarksItsDays) {
    EventRecord gone = oneTime("gone", 10, 10, 2010);
    gone.deleted = 1;
    writeRecords("Quillo!.dat", {oneTime("once", 5, 3, 2000, 10, 0), yearly("birthday", 29, 2), monthly("rent", 31),
                                 weekly("choir", {3}), gone});
    struct Case {
        unsigned day, month, year;
        int expected;
    };
    const Case cases[] = {
        {5, 3, 2000, 1},   {5, 3, 2001, 0},   // one-time only in its year
        {29, 2, 2000, 1},  {29, 2, 2196, 1},  // yearly in every year
        {31, 1, 1999, 1},  {30, 1, 1999, 0},  // monthly on its day
        {1, 3, 2000, 1},   {2, 3, 2000, 0},   // weekly: 01.03.2000 is a Wednesday
        {10, 10, 2010, 0},                    // marked deleted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        // The result is compared as the number 0 or 1.
        EXPECT_EQ(hasEventOn(c.day, c.month, c.year, nullptr), c.expected);
    }
    // Five, not four: the deleted record is loaded as well and only passed over when days are
    // matched.
    EXPECT_EQ(EventTable.size(), 5u);  // freshly loaded
}

TEST_F(HasEventOnTest, WithoutAFileNoDayHasEvents) {
    // This entry would match the date asked for, so the 0 shows that a table left from before is
    // not used when there is no file.
    EventTable.assign(1, oneTime("stale", 1, 1, 2000));
    EXPECT_EQ(hasEventOn(1, 1, 2000, nullptr), 0);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace quillo
