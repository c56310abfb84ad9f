// The lock's decisions: which keys wake it and which go into the entry, the
// prompt's course with and without a password, the spacing of wrong
// passwords, and the channel's password line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lock/lock_rules.h"

using namespace quillo::lock;
using Kind = KeyPress::Kind;

namespace {

// Builds a key press as the lock receives it. Without further arguments it is an ordinary key with
// no Ctrl held, which is what most text cases need.
KeyPress key(std::string text, Kind kind = Kind::Other, bool control = false) { return {kind, std::move(text), control}; }

}  // namespace

TEST(LockKeys, WhatWakesAndWhatIsEntered) {
    struct Case {
        const char* shows;
        KeyPress key;
        bool wakes;
        std::string entered;
    };
    const Case cases[] = {
        {"a letter", key("g"), true, "g"},
        {"a letter with AltGr", key("@"), true, "@"},
        {"an umlaut", key("\xc3\xa4"), true, "\xc3\xa4"},
        {"Shift, Ctrl or an arrow alone give nothing", key(""), false, ""},
        {"Ctrl+V gives a control character: it wakes, pastes nothing", key("\x16", Kind::Other, true), true, ""},
        {"Ctrl with a letter enters nothing", key("v", Kind::Other, true), true, ""},
        {"Enter", key("\r", Kind::Enter), true, ""},
        {"BackSpace", key("\b", Kind::BackSpace), true, ""},
        {"Escape", key("\x1b", Kind::Escape), true, ""},
        {"Delete", key("\x7f"), true, ""},
    };
    // Waking and entering are separate questions: Enter, BackSpace and Escape all carry a control
    // character and so wake the lock, yet none of them may leave text in the entry. A key that
    // enters something must also wake, or the first character of a password would be lost.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(givesCharacter(c.key), c.wakes);
        EXPECT_EQ(std::string(enteredText(c.key)), c.entered);
    }
}

// The limit counts characters, not bytes: 17 one-byte letters and one two-byte umlaut fill the
// entry with 18 characters in 19 bytes.
TEST(LockEntry, HoldsEighteenWholeCharacters) {
    Entry e;
    e.add("abcdefghijklmnopq\xc3\xbc");  // 18 characters, the last of two bytes
    EXPECT_EQ(e.characters(), 18u);
    // The entry is full, so this letter is dropped and what was typed before stays as it is.
    e.add("z");
    EXPECT_EQ(e.view(), "abcdefghijklmnopq\xc3\xbc");
    // Both bytes of the umlaut have to go at once; taking only one would leave half a character at
    // the end.
    e.removeLast();
    EXPECT_EQ(e.view(), "abcdefghijklmnopq");
    e.add("\xc3");  // half a character
    e.add("\xff");  // no character
    // After removeLast there is room for one more character, so a count of 17 shows that the two
    // bytes were refused for being incomplete or invalid, not for lack of space.
    EXPECT_EQ(e.characters(), 17u);
    e.clear();
    EXPECT_EQ(e.view(), "");
    // Removing from an empty entry has to be harmless, since BackSpace can be pressed at any time.
    e.removeLast();
    EXPECT_EQ(e.characters(), 0u);
}

TEST(LockCourse, WithoutPasswordACharacterOrAMovementEndsIt) {
    struct Case {
        const char* shows;
        KeyPress key;
        bool movement;
        bool locked;
        Act act;
    };
    const Case cases[] = {
        {"a character key", key("a"), false, true, Act::End},
        {"Enter", key("\r", Kind::Enter), false, true, Act::End},
        {"a key without a character", key(""), false, true, Act::Nothing},
        {"a movement", {}, true, true, Act::End},
        {"a key while another program holds a grab", key("a"), false, false, Act::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Each case gets its own Course, because an input changes its phase and would colour the
        // next case. With false there is no password, so no prompt opens: an accepted input yields
        // Act::End directly.
        Course course(false);
        EXPECT_EQ(c.movement ? course.movement(c.locked, 0) : course.key(c.key, c.locked, 0), c.act);
    }
}

// One run of the prompt, step by step: what each input does, and the entry
// after it.
struct Step {
    // Selects the Course method the step calls, and with it the fields that count: key is read for
    // Key alone, matches for Answer alone, and locked for Key and Move.
    enum What { Key, Move, Answer, Tick } what;
    KeyPress key;
    // False stands for another program holding a grab; the course must then ignore the input and
    // keep its phase.
    bool locked = true;
    bool matches = false;
    // The time handed to the course, in milliseconds. The course gets its clock from the caller,
    // so spacing can be tested without waiting.
    std::int64_t at = 0;
    Act act = Act::Nothing;
    std::string entry;
};

Step press(const char* text, std::int64_t at, Act act, std::string entry, bool locked = true) {
    return {Step::Key, key(text), locked, false, at, act, std::move(entry)};
}
Step special(Kind kind, std::int64_t at, Act act, std::string entry) {
    // Kinds other than Enter carry the text "x" on purpose: if the course went by the text instead
    // of the kind, BackSpace or Escape would add a letter to the entry.
    return {Step::Key, key(kind == Kind::Enter ? "\r" : "x", kind), true, false, at, act, std::move(entry)};
}
Step ctrl(const char* text, std::int64_t at, Act act, std::string entry) {
    return {Step::Key, key(text, Kind::Other, true), true, false, at, act, std::move(entry)};
}
Step move(std::int64_t at, Act act, std::string entry, bool locked = true) {
    return {Step::Move, {}, locked, false, at, act, std::move(entry)};
}
// The entry is left empty here because the loop below does not compare it after an answer.
Step answer(bool matches, std::int64_t at, Act act) { return {Step::Answer, {}, true, matches, at, act, ""}; }

// The last case traces the spacing. A wrong answer at 1000 closes the prompt for 1000 ms, so a key
// at 1999 is ignored and one at 2000 opens it again. The second wrong answer, at 3000, costs 2000
// ms: 4999 is still too early, 5000 is not. The boundary itself already counts as free.
TEST(LockCourse, WithPassword) {
    struct Case {
        const char* shows;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the waking key is the entry's first character",
         {press("g", 0, Act::OpenPrompt, "g"), press("e", 1, Act::Redraw, "ge"), special(Kind::Enter, 2, Act::Check, "ge"),
          answer(true, 3, Act::End)}},
        {"nothing is taken while another program holds a grab",
         {press("g", 0, Act::Nothing, "", false), move(1, Act::Nothing, "", false), press("h", 2, Act::OpenPrompt, "h")}},
        {"a movement opens it empty; in the prompt movement does nothing",
         {move(0, Act::OpenPrompt, ""), move(1, Act::Nothing, ""), press("a", 2, Act::Redraw, "a")}},
        {"no paste, no control characters, Escape does not close it",
         {press("a", 0, Act::OpenPrompt, "a"), ctrl("\x16", 1, Act::Nothing, "a"), ctrl("v", 2, Act::Nothing, "a"),
          special(Kind::Escape, 3, Act::Nothing, "a")}},
        {"BackSpace takes the last character, and nothing from an empty entry",
         {press("a", 0, Act::OpenPrompt, "a"), press("b", 1, Act::Redraw, "ab"),
          special(Kind::BackSpace, 2, Act::Redraw, "a"), special(Kind::BackSpace, 3, Act::Redraw, ""),
          special(Kind::BackSpace, 4, Act::Nothing, "")}},
        {"input waits while the entry is checked",
         {press("a", 0, Act::OpenPrompt, "a"), special(Kind::Enter, 1, Act::Check, "a"), press("b", 2, Act::Nothing, "a"),
          move(3, Act::Nothing, "a")}},
        {"a wrong password: the prompt comes again after 1 s, then after 2 s",
         {press("a", 0, Act::OpenPrompt, "a"), special(Kind::Enter, 1, Act::Check, "a"),
          answer(false, 1000, Act::ClosePrompt), press("b", 1999, Act::Nothing, ""), move(1999, Act::Nothing, ""),
          press("b", 2000, Act::OpenPrompt, "b"), special(Kind::Enter, 2001, Act::Check, "b"),
          answer(false, 3000, Act::ClosePrompt), press("c", 4999, Act::Nothing, ""),
          press("c", 5000, Act::OpenPrompt, "c")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // One Course lives through all steps of a case, since phase, entry and the number of wrong
        // passwords carry over from step to step.
        Course course(true);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << ++n);
            Act act = Act::Nothing;
            switch (s.what) {
            case Step::Key: act = course.key(s.key, s.locked, s.at); break;
            case Step::Move: act = course.movement(s.locked, s.at); break;
            case Step::Answer: act = course.checked(s.matches, s.at); break;
            case Step::Tick: act = course.tick(s.at); break;
            }
            EXPECT_EQ(act, s.act);
            // The entry is handed to the check and wiped meanwhile.
            if (s.what != Step::Answer && course.phase() != Phase::Checking) {
                EXPECT_EQ(course.entry().view(), s.entry);
            }
        }
    }
}

TEST(LockCourse, SpacingDoublesToSixteenSecondsAndTheRightPasswordResetsIt) {
    // The wait is 1000 ms doubled for each further wrong password and held at 16000: five wrong
    // give 16000, and six would give 32000 but stay there. The entry for 40 makes sure that the
    // doubling does not run out of range.
    const std::pair<int, std::int64_t> spacing[] = {{0, 0},    {1, 1000},  {2, 2000},  {3, 4000},
                                                    {4, 8000}, {5, 16000}, {6, 16000}, {40, 16000}};
    for (const auto& [wrong, ms] : spacing) EXPECT_EQ(spacingAfter(wrong), ms) << wrong << " wrong";

    Course course(true);
    std::int64_t t = 0;
    for (int i = 0; i < 7; ++i) {
        // Jumps straight to the first moment at which a key is accepted again. In the first round
        // the course is not spacing yet, so t stays 0.
        t = course.phase() == Phase::Spacing ? course.spacingEnd() : t;
        ASSERT_EQ(course.key(key("a"), true, t), Act::OpenPrompt);
        ASSERT_EQ(course.key(key("\r", Kind::Enter), true, t), Act::Check);
        ASSERT_EQ(course.checked(false, t), Act::ClosePrompt);
        // Seven rounds in a row must give 1000, 2000, 4000, 8000 and then 16000 three times.
        EXPECT_EQ(course.spacingEnd() - t, spacingAfter(i + 1));
    }
    // The eighth attempt is the right one: it ends the lock and has to clear the count, so that a
    // later mistake starts at one second again.
    t = course.spacingEnd();
    course.key(key("a"), true, t);
    course.key(key("\r", Kind::Enter), true, t);
    EXPECT_EQ(course.checked(true, t), Act::End);
    EXPECT_EQ(course.wrongInARow(), 0);
}

TEST(LockChannel, PasswordLine) {
    std::uint8_t stored[20];
    // Gives 20 different bytes from 7 up to 19 * 13 + 7 = 254, so nothing wraps. The first two are
    // 0x07 and 0x14, which proves the leading zero and the lower-case order of digits in "password
    // 0714".
    for (int i = 0; i < 20; ++i) stored[i] = static_cast<std::uint8_t>(i * 13 + 7);
    const std::string line = passwordLine(stored, sizeof stored);
    EXPECT_EQ(line.substr(0, 13), "password 0714");
    const auto parsed = parsePasswordLine(line);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->none);
    EXPECT_EQ(std::vector<std::uint8_t>(parsed->stored.bytes, parsed->stored.bytes + 20),
              std::vector<std::uint8_t>(stored, stored + 20));
    // Having no password is a valid message with none set. It must stay distinct from a line that
    // cannot be read, which gives no value at all; otherwise a garbled line could pass for a lock
    // without a password.
    EXPECT_TRUE(parsePasswordLine("nopassword")->none);
    for (const char* bad : {"", "password", "password 00", "geheim", "password zz0e151c232a31383f464d545b626970777e858c93"})
        EXPECT_FALSE(parsePasswordLine(bad).has_value()) << bad;
}
