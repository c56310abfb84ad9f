/*
 * Decides what the lock does on a key, a movement, a password answer or the passing of time, but
 * carries nothing out: the time comes in as an argument and the decision goes back as an Act. With
 * a password, input takes Course from Running to Prompt, Enter to Checking, and a wrong answer to
 * Spacing, which time turns back into Running; without one, input ends the saver. Entry keeps the
 * typed text as whole UTF-8 characters. The last two functions carry the stored password over the
 * channel as hex.
 */
#include "lock/lock_rules.h"

#include <algorithm>
#include <cstring>

#include "core/password.h"

namespace quillo::lock {

namespace {

// The length of the UTF-8 character starting with `lead`, 0 for a byte no
// character starts with.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // both give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool givesCharacter(const KeyPress& key) { return !key.text.empty(); }

// One control byte rejects the whole text. Such a key can still open the prompt, with an empty
// entry, because givesCharacter only asks whether there is text.
std::string_view enteredText(const KeyPress& key) {
    if (key.control || key.kind != KeyPress::Kind::Other || key.text.empty()) return {};
    for (const char c : key.text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return {};
    }
    return key.text;
}

// Copies a character whole or not at all, which removeLast relies on. A malformed or cut-off
// sequence or a full buffer ends the copying; what went in before stays.
void Entry::add(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && characters_ < EntryLimit) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
        if (n == 0 || i + n > text.size()) return;
        for (std::size_t k = 1; k < n; ++k)
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return;
        if (length_ + n > sizeof bytes_) return;
        std::memcpy(bytes_ + length_, text.data() + i, n);
        length_ += n;
        ++characters_;
        i += n;
    }
}

void Entry::removeLast() {
    if (length_ == 0) return;
    // Steps back to the lead byte: with 61 C3 A9 held, start goes from 2 to 1 and two bytes are
    // wiped.
    std::size_t start = length_ - 1;
    while (start > 0 && isContinuation(static_cast<unsigned char>(bytes_[start]))) --start;
    wipe(bytes_ + start, length_ - start);
    length_ = start;
    --characters_;
}

void Entry::clear() {
    wipe(bytes_, sizeof bytes_);
    length_ = 0;
    characters_ = 0;
}

std::int64_t spacingAfter(int wrongInARow) {
    if (wrongInARow <= 0) return 0;
    // Waits of 1000, 2000, 4000 and 8000 ms, then 16000 from the fifth wrong answer on.
    return std::int64_t{1000} << std::min(wrongInARow - 1, 4);
}

Act Course::wake(std::string_view first, std::int64_t nowMs) {
    if (!password_) return Act::End;
    if (phase_ == Phase::Spacing) {
        // The wait may have run out since the last tick, so it is tested here too and the input is
        // not lost.
        if (nowMs < spacingEnd_) return Act::Nothing;
        phase_ = Phase::Running;
    }
    if (phase_ != Phase::Running) return Act::Nothing;
    phase_ = Phase::Prompt;
    entry_.clear();
    entry_.add(first);
    return Act::OpenPrompt;
}

Act Course::key(const KeyPress& key, bool locked, std::int64_t nowMs) {
    if (!locked) return Act::Nothing;
    switch (phase_) {
    case Phase::Running:
    case Phase::Spacing:
        if (!givesCharacter(key)) return Act::Nothing;
        return wake(enteredText(key), nowMs);
    case Phase::Prompt:
        switch (key.kind) {
        // The entry stays for the caller to check and then wipe; an empty one is checked as well.
        case KeyPress::Kind::Enter: phase_ = Phase::Checking; return Act::Check;
        case KeyPress::Kind::BackSpace:
            if (entry_.characters() == 0) return Act::Nothing;
            entry_.removeLast();
            return Act::Redraw;
        case KeyPress::Kind::Escape: return Act::Nothing;  // only OK closes the prompt
        case KeyPress::Kind::Other: break;
        }
        {
            const std::string_view text = enteredText(key);
            const std::size_t before = entry_.characters();
            entry_.add(text);
            // An unchanged count means that add took nothing, so there is nothing to redraw.
            return entry_.characters() != before ? Act::Redraw : Act::Nothing;
        }
    case Phase::Checking: return Act::Nothing;
    }
    return Act::Nothing;
}

Act Course::movement(bool locked, std::int64_t nowMs) {
    if (!locked) return Act::Nothing;
    if (phase_ != Phase::Running && phase_ != Phase::Spacing) return Act::Nothing;
    return wake({}, nowMs);
}

Act Course::checked(bool matches, std::int64_t nowMs) {
    if (phase_ != Phase::Checking) return Act::Nothing;
    entry_.clear();
    if (matches) {
        wrong_ = 0;
        return Act::End;
    }
    ++wrong_;
    phase_ = Phase::Spacing;
    spacingEnd_ = nowMs + spacingAfter(wrong_);
    return Act::ClosePrompt;
}

Act Course::tick(std::int64_t nowMs) {
    if (phase_ == Phase::Spacing && nowMs >= spacingEnd_) phase_ = Phase::Running;
    return Act::Nothing;
}

std::optional<PasswordLine> parsePasswordLine(std::string_view line) {
    if (line == "nopassword") return PasswordLine{};
    constexpr std::string_view head = "password ";
    if (line.substr(0, head.size()) != head) return std::nullopt;
    const std::string_view hex = line.substr(head.size());
    PasswordLine result;
    // Exactly two digits per byte, so a shortened line is refused.
    if (hex.size() != 2 * sizeof result.stored.bytes) return std::nullopt;
    for (std::size_t i = 0; i < sizeof result.stored.bytes; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        result.stored.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // Cleared only after every digit was valid.
    result.none = false;
    return result;
}

// Adds no newline, though the channel's reader needs one to end the line.
std::string passwordLine(const std::uint8_t* stored, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string line = "password ";
    for (std::size_t i = 0; i < size; ++i) {
        line += digits[stored[i] >> 4];
        line += digits[stored[i] & 15];
    }
    return line;
}

}  // namespace quillo::lock
