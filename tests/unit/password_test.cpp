/*
 * Checks how a password gets into the settings, is compared there and is removed again. One part
 * works on the stored field directly: set, match, clear, and that neither the text nor a
 * repeatable value can be seen in it. The other follows the dialogue that sets a password: the
 * entries made so far go into passwordStep, which answers with the next action, and
 * applyPasswordStep carries that action out on the settings. Both parts share no state, since each
 * test or table row builds its own Settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/password.h"

namespace quillo {
namespace {

TEST(Password, MatchesOnlyTheTextItWasSetFrom) {
    Settings s;
    EXPECT_FALSE(hasPassword(s));
    // With no password stored the empty text counts as a match, while further down a stored
    // password rejects it. Callers can therefore compare without asking hasPassword first.
    EXPECT_TRUE(passwordMatches(s, ""));
    EXPECT_FALSE(passwordMatches(s, "secret"));

    ASSERT_TRUE(setPassword(s, "Geheim 42"));
    EXPECT_TRUE(hasPassword(s));
    EXPECT_TRUE(passwordMatches(s, "Geheim 42"));
    EXPECT_FALSE(passwordMatches(s, "geheim 42"));  // case matters
    EXPECT_FALSE(passwordMatches(s, "Geheim 4"));
    EXPECT_FALSE(passwordMatches(s, ""));

    clearPassword(s);
    EXPECT_FALSE(hasPassword(s));
    // Clearing must leave the whole field zero, not merely make hasPassword answer false.
    EXPECT_EQ(s.password, (std::array<std::uint8_t, PasswordFieldSize>{}));
}

TEST(Password, TheFieldHoldsNoClearTextAndASaltOfItsOwn) {
    Settings a;
    Settings b;
    const std::string text = "abcdefghijklmnopqr";  // the longest a password can be
    ASSERT_TRUE(setPassword(a, text));
    ASSERT_TRUE(setPassword(b, text));
    EXPECT_NE(a.password, b.password);  // salted
    // Looking for the first three letters alone also catches a field that keeps just part of the
    // text readable.
    const std::string field(a.password.begin(), a.password.end());
    EXPECT_EQ(field.find("abc"), std::string::npos);
    EXPECT_TRUE(passwordMatches(a, text));
    EXPECT_TRUE(passwordMatches(b, text));
}

TEST(Password, SecretTextWipesItself) {
    SecretText secret;
    secret.assign("hush");
    EXPECT_EQ(secret.view(), "hush");
    secret.clear();
    EXPECT_TRUE(secret.view().empty());
}

// Each row gives all entries made so far, so the step follows from their number and content: none
// asks, one non-empty entry asks again, two are compared. An empty entry ends the sequence before
// any comparison, which is why {"abc", ""} carries no mismatch message.
TEST(PasswordSetting, EachStepOfTheSequence) {
    using Entries = std::vector<std::string_view>;
    const PasswordMessage german{"FEHLER", "Passwörter stimmen nicht überein!", MessageButton::Cancel};
    const PasswordMessage english{"ERROR", "Passwords not identical!", MessageButton::Cancel};
    struct Case {
        const char* shows;
        Entries entries;
        int language;
        PasswordAction action;
        std::uint16_t askMode;  // for Ask
        std::optional<PasswordMessage> message;
    };
    const Case cases[] = {
        {"first asks for a new password", {}, 0, PasswordAction::Ask, PasswordModeNew, std::nullopt},
        {"a first entry asks for its confirmation", {"abc"}, 0, PasswordAction::Ask, PasswordModeConfirm, std::nullopt},
        {"an empty first entry turns it off without a word", {""}, 0, PasswordAction::TurnOff, 0, std::nullopt},
        {"an empty confirmation too", {"abc", ""}, 1, PasswordAction::TurnOff, 0, std::nullopt},
        {"an equal pair is stored", {"abc", "abc"}, 0, PasswordAction::Store, 0, std::nullopt},
        {"a mismatch turns it off and says so", {"abc", "abd"}, 0, PasswordAction::TurnOff, 0, german},
        {"case matters, in English", {"abc", "ABC"}, 1, PasswordAction::TurnOff, 0, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const PasswordStep step = passwordStep(c.entries, c.language);
        EXPECT_EQ(step.action, c.action);
        // The mode has a meaning for Ask alone; the 0 in the other rows is a filler and is not
        // compared.
        if (c.action == PasswordAction::Ask) { EXPECT_EQ(step.askMode, c.askMode); }
        EXPECT_EQ(step.message, c.message);
    }
}

TEST(PasswordSetting, CarryingOutTheLastStep) {
    struct Case {
        const char* shows;
        PasswordAction action;
        bool stored;  // afterwards
        std::uint32_t enabled;
    };
    const Case cases[] = {
        {"Store replaces the old password and keeps it on", PasswordAction::Store, true, 1},
        {"TurnOff clears it and turns it off", PasswordAction::TurnOff, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Settings s;
        // Both rows begin switched on with "old" stored, so TurnOff has something to remove and
        // Store something to replace.
        s.passwordEnabled = 1;
        ASSERT_TRUE(setPassword(s, "old"));
        // The entry "new" is handed over in both rows; TurnOff must not store it, which the match
        // against "new" below shows.
        applyPasswordStep(s, PasswordStep{c.action, PasswordModeNew, std::nullopt}, "new");
        EXPECT_EQ(s.passwordEnabled, c.enabled);
        EXPECT_EQ(hasPassword(s), c.stored);
        EXPECT_EQ(passwordMatches(s, "new"), c.stored);
        EXPECT_FALSE(passwordMatches(s, "old"));
    }
}

}  // namespace
}  // namespace quillo
