/*
 * Fixes the on-disk layout of an event record and the rules for its text and weekday flags.
 * Encoding is checked byte by byte, then decoded again and compared with the source record, so a
 * mistake made equally in both directions still shows up. The remaining tests cover text limits,
 * flag values and comparison order.
 */
#include <gtest/gtest.h>

#include "core/event_record.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

TEST(EventRecord, EncodesEveryFieldAtItsOffsetLittleEndian) {
    EventRecord r;
    // Neighbouring bytes get different values so that swapped or shifted ones are noticed: 0x0201
    // must be stored as 0x01, then 0x02.
    r.day = 0x0201;
    r.month = 0x0403;
    r.year = 0x0605;
    r.hour = 0x07;
    r.minute = 0x08;
    setRecordText(r, "Zahnarzt");
    r.warnDayBefore = 0x0C0B0A09;
    r.warnHourBefore = 1;
    r.wholeDay = 1;
    r.reserved1[0] = 0xEE;
    r.reserved1[11] = 0xEF;
    r.startProgram = 1;
    r.everyMonth = 1;
    r.onMonday = 1;
    r.onSunday = 1;
    r.everyYear = 1;
    r.sound = 1;
    r.deleted = 1;
    r.lastDay = 0x1211;
    r.lastMonth = 0x1413;
    r.lastYear = 0x1615;
    r.reserved2 = {0xDD, 0xDE};

    const RecordBytes b = encodeRecord(r);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[1], 0x02);
    EXPECT_EQ(b[2], 0x03);
    EXPECT_EQ(b[4], 0x05);
    EXPECT_EQ(b[5], 0x06);
    EXPECT_EQ(b[6], 0x07);
    EXPECT_EQ(b[7], 0x08);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "Zahnarzt");
    // The text starts at offset 8 and fills 80 bytes, which puts the next field at 88.
    EXPECT_EQ(b[88], 0x09);
    EXPECT_EQ(b[91], 0x0C);
    EXPECT_EQ(b[92], 1);
    EXPECT_EQ(b[96], 1);
    EXPECT_EQ(b[100], 0xEE);
    EXPECT_EQ(b[111], 0xEF);
    EXPECT_EQ(b[112], 1);  // startProgram
    EXPECT_EQ(b[116], 1);  // everyMonth
    EXPECT_EQ(b[120], 1);  // onMonday
    EXPECT_EQ(b[124], 0);  // onTuesday
    EXPECT_EQ(b[144], 1);  // onSunday
    EXPECT_EQ(b[148], 1);  // everyYear
    EXPECT_EQ(b[152], 1);  // sound
    EXPECT_EQ(b[156], 1);  // deleted
    EXPECT_EQ(b[160], 0x11);
    EXPECT_EQ(b[163], 0x14);
    EXPECT_EQ(b[165], 0x16);
    EXPECT_EQ(b[166], 0xDD);
    EXPECT_EQ(b[167], 0xDE);
    EXPECT_EQ(decodeRecord(b.data()), r);
}

TEST(EventRecord, TextIsBoundedByItsFieldAndZeroFilled) {
    EventRecord r;
    r.text.fill('x');  // a damaged record: no zero anywhere in the field
    EXPECT_EQ(recordText(r).size(), TextSize);

    // The 100 characters are cut so that the byte at index 79 stays zero as terminator.
    setRecordText(r, std::string(100, 'y'));
    EXPECT_EQ(recordText(r), std::string(MaxTextLength, 'y'));
    EXPECT_EQ(r.text[79], '\0');

    setRecordText(r, "ab");
    // The long text from the step above must leave no remains behind the shorter one.
    for (std::size_t i = 2; i < TextSize; ++i) EXPECT_EQ(r.text[i], '\0') << i;
}

TEST(EventRecord, WeekdayFlagsAreNumberedFromSunday) {
    EventRecord r = test::weekly("w", {0, 6});
    EXPECT_EQ(r.onSunday, 1u);
    EXPECT_EQ(r.onSaturday, 1u);
    EXPECT_EQ(weekdayFlag(r, 1), 0u);
    EXPECT_TRUE(isWeekly(r));
    r.onSunday = 2;  // only 1 counts as set
    r.onSaturday = 0;
    EXPECT_FALSE(isWeekly(r));
}

TEST(EventRecord, TextsCompareAsUnsignedBytes) {
    EXPECT_LT(compareTexts("Z", "a"), 0);
    // With signed characters 0x84 would be negative and sort before z.
    EXPECT_GT(compareTexts("\x84", "z"), 0);  // ä after z
    EXPECT_LT(compareTexts("ab", "abc"), 0);
    // Comparison ends at the first zero byte, so the zz behind it has no effect.
    EXPECT_EQ(compareTexts("abc", std::string_view("abc\0zz", 6)), 0);
}

}  // namespace
}  // namespace quillo
