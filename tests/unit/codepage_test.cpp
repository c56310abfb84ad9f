/*
 * Checks the conversion between UTF-8 and code page 850 in both directions, first on known text
 * and then against the C library's iconv. A small wrapper round iconv gives either the exact
 * conversion or nothing, the same form as utf8ToCp850, so results compare directly. The last test
 * feeds in broken UTF-8.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include "core/codepage.h"

namespace quillo {
namespace {

// The C library's converter, as a reference for the table.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    // The object owns the descriptor, and a copy would close it a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as -1 cast to its handle type, not as a null pointer.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Nothing when the input cannot be converted exactly.
    std::optional<std::string> operator()(std::string_view in) {
        // Puts the converter back to its starting state, as one object serves many calls and some
        // of them fail.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A character takes at most four bytes in UTF-8, so the output cannot run out of room.
        std::string out(in.size() * 4 + 4, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        // iconv returns the number of characters it replaced by a similar one, or -1 on an error.
        // Only 0 means an exact conversion.
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != 0 || srcLeft != 0) return std::nullopt;
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t cd_;
};

// Encodes one code point by its size. For ö, U+00F6, the two-byte branch gives 0xC3 and 0xB6.
std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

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
    // Starts at 1; the zero byte is covered by the comparison with the C library.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp850ToUtf8(all);
    EXPECT_EQ(utf8ToCp850(utf8), all);
}

TEST(CodePage, EveryByteReadsAsTheCLibraryReadsIt) {
    Iconv reference("UTF-8", "CP850");
    ASSERT_TRUE(reference.valid());
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(std::optional<std::string>(cp850ToUtf8(byte)), reference(byte));
    }
}

TEST(CodePage, StoresExactlyWhatTheCLibraryStores) {
    // Every character of the Basic Multilingual Plane and a few beyond it:
    // the same byte where code page 850 holds it, refused where it does not.
    Iconv reference("CP850", "UTF-8");
    ASSERT_TRUE(reference.valid());
    int storable = 0;
    for (char32_t c = 0; c < 0x10400; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        SCOPED_TRACE(static_cast<unsigned>(c));
        const std::string typed = utf8Of(c);
        const std::optional<std::string> expected = reference(typed);
        ASSERT_EQ(utf8ToCp850(typed), expected);
        if (expected) ++storable;
    }
    // One character for each byte value. The count also guards against a reference that refuses
    // everything.
    EXPECT_EQ(storable, 256);
}

TEST(CodePage, InvalidUtf8IsRefused) {
    // Covers sequences cut short, overlong forms, a surrogate, a value above U+10FFFF, bytes that
    // cannot start a character, and a lead byte followed by a plain one.
    for (const char* bad : {"\xC3", "a\xC3", "\xC0\x80", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\x80", "\xFF", "\xC3\x28"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(utf8ToCp850(bad));
    }
}

}  // namespace
}  // namespace quillo
