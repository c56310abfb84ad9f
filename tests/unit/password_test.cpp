#include <gtest/gtest.h>

#include <algorithm>

#include "core/password.h"

namespace quillo {
namespace {

TEST(Password, MatchesOnlyTheTextItWasSetFrom) {
    Settings s;
    EXPECT_FALSE(hasPassword(s));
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
    EXPECT_EQ(s.password, (std::array<std::uint8_t, PasswordFieldSize>{}));
}

TEST(Password, TheFieldHoldsNoClearTextAndASaltOfItsOwn) {
    Settings a;
    Settings b;
    const std::string text = "abcdefghijklmnopqr";  // the longest a password can be
    ASSERT_TRUE(setPassword(a, text));
    ASSERT_TRUE(setPassword(b, text));
    EXPECT_NE(a.password, b.password);  // salted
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

}  // namespace
}  // namespace quillo
