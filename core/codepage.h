// Event texts are stored in code page 850; the windows speak UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// Every byte of code page 850 has a character, so this never fails.
std::string cp850ToUtf8(std::string_view cp850);

// Nothing when `utf8` holds a character that code page 850 cannot hold (or is
// not valid UTF-8).
std::optional<std::string> utf8ToCp850(std::string_view utf8);

}  // namespace quillo
