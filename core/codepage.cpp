/*
 * Converts text between code page 850 and UTF-8, with one table serving both directions. Towards
 * UTF-8, a high byte indexes the table and the character found is encoded; the way back decodes
 * one character at a time and searches the table for its byte. The first character that fails to
 * decode or has no byte discards the whole result, so no partly converted text is returned.
 */
#include "core/codepage.h"

#include <array>
#include <cstdint>

namespace quillo {

namespace {

// The characters of bytes 0x80..0xFF of code page 850; 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Three bytes are enough here, as no character in UpperHalf lies above U+FFFF. U+00E9 becomes C3
// A9, and U+2591 becomes E2 96 91.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of `in` from `at`, which it moves past it; nothing for
// anything that is not strict UTF-8 (cut short, overlong, a surrogate, past
// U+10FFFF).
std::optional<char32_t> nextCharacter(std::string_view in, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int length = 0;
    // `least` is the smallest value that needs this length. C1 81 decodes to 0x41, below 0x80, and
    // is refused as overlong.
    char32_t c = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Must come before the loop, which reads length - 1 bytes past the lead. The caller keeps `at`
    // below the size, so the subtraction cannot wrap.
    if (in.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // Moved only on success; after a failure `at` still points at the lead byte.
    at += static_cast<std::size_t>(length);
    return c;
}

// The position in UpperHalf gives the byte: U+00E9 stands at index 2, so it becomes 0x82.
std::optional<char> cp850Byte(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    for (std::size_t i = 0; i < UpperHalf.size(); ++i)
        if (UpperHalf[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::string cp850ToUtf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size() + cp850.size() / 4);
    for (const char b : cp850) {
        // char may be signed; without the cast a byte from 0x80 up could turn negative and miss
        // the table.
        const auto byte = static_cast<unsigned char>(b);
        appendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{UpperHalf[byte - 0x80]});
    }
    return out;
}

std::optional<std::string> utf8ToCp850(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = nextCharacter(utf8, at);
        if (!c) return std::nullopt;
        const std::optional<char> byte = cp850Byte(*c);
        if (!byte) return std::nullopt;
        out += *byte;
    }
    return out;
}

}  // namespace quillo
