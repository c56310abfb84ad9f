/*
 * Keeps the saver password as a salted Argon2id digest in Settings and checks typed text against
 * it. The 20-byte field holds the salt in bytes 0 to 7 and the tag in bytes 8 to 19; all zeros
 * stands for no password. passwordStep only decides what follows from the entries so far, and
 * applyPasswordStep then changes Settings, through setPassword or clearPassword.
 */
#include "core/password.h"

#include <argon2.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quillo {

namespace {

// Cost of one digest: about 19 MiB and two passes, a few tens of milliseconds.
constexpr std::uint32_t TimeCost = 2;
constexpr std::uint32_t MemoryCostKiB = 19 * 1024;
constexpr std::uint32_t Lanes = 1;

// The costs and lane count are not stored beside the tag, so changing one of them makes passwords
// already stored stop matching.
bool digest(std::string_view text, const std::uint8_t* salt, std::uint8_t* tag) {
    return argon2id_hash_raw(TimeCost, MemoryCostKiB, Lanes, text.data(), text.size(), salt, PasswordSaltSize,
                             tag, PasswordTagSize) == ARGON2_OK;
}

bool constantTimeEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    volatile std::uint8_t diff = 0;
    // Gathers the differences of all n bytes without an early exit, so the running time does not
    // tell where the first mismatch lies.
    for (std::size_t i = 0; i < n; ++i) diff = static_cast<std::uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

}  // namespace

void wipe(void* data, std::size_t size) { explicit_bzero(data, size); }

void SecretText::assign(std::string_view text) {
    // Wiping first leaves no tail of a longer old text; `text` must therefore not point into this
    // buffer.
    clear();
    length_ = std::min(text.size(), capacity());
    std::memcpy(buffer_, text.data(), length_);
}

void SecretText::clear() {
    wipe(buffer_, sizeof buffer_);
    length_ = 0;
}

bool setPassword(Settings& settings, std::string_view text) {
    std::array<std::uint8_t, PasswordFieldSize> field{};
    if (getrandom(field.data(), PasswordSaltSize, 0) != static_cast<ssize_t>(PasswordSaltSize)) return false;
    if (!digest(text, field.data(), field.data() + PasswordSaltSize)) return false;
    // Assigned only after salt and digest have both succeeded, which keeps the old password on
    // failure.
    settings.password = field;
    wipe(field.data(), field.size());
    return true;
}

void clearPassword(Settings& settings) { settings.password.fill(0); }

bool hasPassword(const Settings& settings) {
    return std::any_of(settings.password.begin(), settings.password.end(), [](std::uint8_t b) { return b != 0; });
}

bool passwordMatches(const Settings& settings, std::string_view text) {
    if (!hasPassword(settings)) return text.empty();
    std::array<std::uint8_t, PasswordTagSize> tag{};
    // Hashes with the stored salt; a failed digest counts as a mismatch.
    const bool ok = digest(text, settings.password.data(), tag.data()) &&
                    constantTimeEqual(tag.data(), settings.password.data() + PasswordSaltSize, PasswordTagSize);
    wipe(tag.data(), tag.size());
    return ok;
}

PasswordStep passwordStep(std::span<const std::string_view> entries, int language) {
    if (entries.empty()) return {PasswordAction::Ask, PasswordModeNew, std::nullopt};
    if (entries[0].empty()) return {PasswordAction::TurnOff, PasswordModeNew, std::nullopt};
    if (entries.size() == 1) return {PasswordAction::Ask, PasswordModeConfirm, std::nullopt};
    // Tested before the comparison, so an empty confirmation turns the password off without the
    // message a mismatch brings.
    if (entries[1].empty()) return {PasswordAction::TurnOff, PasswordModeNew, std::nullopt};
    if (entries[0] != entries[1])
        return {PasswordAction::TurnOff, PasswordModeNew,
                PasswordMessage{pick(ErrorTitle, language), pick(PasswordsDiffer, language), MessageButton::Cancel}};
    return {PasswordAction::Store, PasswordModeNew, std::nullopt};
}

void applyPasswordStep(Settings& settings, const PasswordStep& step, std::string_view first) {
    // A Store that fails falls through to the turning off below.
    if (step.action == PasswordAction::Store && setPassword(settings, first)) return;
    if (step.action == PasswordAction::Ask) return;
    settings.passwordEnabled = 0;
    clearPassword(settings);
}

}  // namespace quillo
