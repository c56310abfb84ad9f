#include "core/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace quillo {

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Any irreversible conversion means a character was replaced: refuse it.
    if (rc != 0 || srcLeft != 0) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace

std::string cp850ToUtf8(std::string_view cp850) {
    auto out = convert("UTF-8", "CP850", cp850);
    if (out) return *out;
    // Without the converter, keep what ASCII there is rather than nothing.
    std::string ascii;
    for (char c : cp850) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return ascii;
}

std::optional<std::string> utf8ToCp850(std::string_view utf8) { return convert("CP850", "UTF-8", utf8); }

}  // namespace quillo
