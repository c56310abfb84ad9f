// The saver password in its stored form: Argon2id over the text with an
// 8-byte random salt, salt and 12-byte tag filling the 20-byte field. The
// clear text is never stored.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/settings.h"

namespace quillo {

inline constexpr std::size_t PasswordSaltSize = 8;
inline constexpr std::size_t PasswordTagSize = 12;
inline constexpr std::size_t MaxPasswordLength = 18;

// Stores the salted digest of `text` in settings.password. False when no
// random salt could be had or hashing failed; the field is then unchanged.
bool setPassword(Settings& settings, std::string_view text);
void clearPassword(Settings& settings);
bool hasPassword(const Settings& settings);
// True when `text` is the stored password; with none stored, when it is empty.
bool passwordMatches(const Settings& settings, std::string_view text);

// Overwrites memory that held a clear text, in a way the compiler keeps.
void wipe(void* data, std::size_t size);

// A buffer for a clear text that wipes itself when it goes.
class SecretText {
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { clear(); }

    // Keeps at most `capacity()` bytes of `text`.
    void assign(std::string_view text);
    void clear();
    std::string_view view() const { return {buffer_, length_}; }
    static constexpr std::size_t capacity() { return sizeof buffer_; }

private:
    char buffer_[64] = {};
    std::size_t length_ = 0;
};

}  // namespace quillo
