#include <gtest/gtest.h>

#include "core/codepage.h"

namespace quillo {
namespace {

TEST(CodePage, UmlautsRoundTripThroughTheFileEncoding) {
    const std::string typed = "Größe Übung äöü ß €";
    EXPECT_FALSE(utf8ToCp850(typed));  // the euro sign has no place in code page 850

    const std::string text = "Größe Übung äöü ß";
    const auto stored = utf8ToCp850(text);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 17u);  // one byte per character
    EXPECT_EQ(static_cast<unsigned char>((*stored)[2]), 0x94);  // ö
    EXPECT_EQ(static_cast<unsigned char>((*stored)[16]), 0xE1);  // ß
    EXPECT_EQ(cp850ToUtf8(*stored), text);
}

TEST(CodePage, EveryByteReadsAsSomeCharacter) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp850ToUtf8(all);
    EXPECT_EQ(utf8ToCp850(utf8), all);
}

TEST(CodePage, InvalidUtf8IsRefused) { EXPECT_FALSE(utf8ToCp850("\xC3")); }

}  // namespace
}  // namespace quillo
