/*
 * Pins the settings file byte by byte: where fields lie, what older, newer or cut files decode to,
 * and how the file is found, written and reported on failure. everyFieldSet supplies distinct
 * values that go through encodeSettings and decodeSettings in memory, while fileOf builds files of
 * a chosen version and length to decode over them. The SettingsFileTest cases use readSettings and
 * writeSettings instead, which share the global AppSettings and real files. A last test covers
 * keeping a window on the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/settings.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A settings file of `version` whose every byte after the version is `fill`,
// cut to `size` bytes.
Bytes fileOf(std::uint16_t version, std::size_t size, std::uint8_t fill = 0) {
    // At least two bytes are allocated so that the version can be stored even when size is 0 or 1;
    // the resize below then cuts to the wanted length.
    Bytes b(std::max<std::size_t>(size, 2), fill);
    b[0] = static_cast<std::uint8_t>(version);
    b[1] = static_cast<std::uint8_t>(version >> 8);
    b.resize(size);
    return b;
}

// Settings that differ from the initial ones in every field.
Settings everyFieldSet() {
    Settings s;
    int n = 1;
    // Each position starts 10 higher than the one before, so fl runs 1, 11, 21, 31, 41 and a
    // swapped or shifted position shows up. The fourth value is y and the fifth x: for
    // dayWindowPos n is 41, so y is 44 and x is 45.
    for (WindowPos* p : {&s.mainWindowPos, &s.listWindowPos, &s.editWindowPos, &s.calendarWindowPos, &s.dayWindowPos}) {
        *p = {static_cast<std::uint32_t>(n), n + 1, n + 2, n + 3, n + 4, 6u, 7u, 8u, 9u};
        n += 10;
    }
    s.minimizeAtStart = 1;
    s.clockInterval = 58;
    s.language = 1;
    s.alwaysOnTop = 1;
    s.passwordEnabled = 1;
    for (std::size_t i = 0; i < SaverSlots; ++i) s.saverEnabled[i] = i % 2;
    for (std::size_t i = 0; i < PasswordFieldSize; ++i) s.password[i] = static_cast<std::uint8_t>(0xA0 + i);
    s.saverIdleMinutes = 17;
    s.activateCornerX = 1023;
    s.activateCornerY = 767;
    s.blockCornerX = NoCorner;
    s.blockCornerY = -5;
    s.wormThickLines = 0;
    s.swarmThickLines = 1;
    s.wormCount = 300;
    s.swarmCount = 2;
    s.swarmColorChange = 1;
    s.puzzleSlow = 1;
    s.puzzlePartSize = 9;
    s.eyesCount = 10;
    s.torchSize = 48;
    s.listAtExit = 0;
    s.mouseFocus = 1;
    s.swarmSpeed = 25;
    s.swarmHunted = 9;
    s.listAtStart = 0;
    s.activateCornerOn = 0;
    s.blockCornerOn = 0;
    return s;
}

// Literal offsets are checked because a round trip alone would also pass if encoder and decoder
// moved a field together. A position takes 36 bytes (nine numbers of 4), so the five start at 2,
// 38, 74, 110 and 146 and end before 182.
TEST(SettingsFile, EveryFieldStandsAtItsOffset) {
    const Settings s = everyFieldSet();
    const auto b = encodeSettings(s);
    auto u32At = [&](std::size_t o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24; };
    auto u16At = [&](std::size_t o) { return b[o] | b[o + 1] << 8; };
    EXPECT_EQ(u16At(0), 5);
    EXPECT_EQ(u32At(2), 1u);      // mainWindowPos.fl
    EXPECT_EQ(u32At(2 + 16), 5u);  // mainWindowPos.x
    EXPECT_EQ(u32At(38), 11u);    // listWindowPos.fl
    EXPECT_EQ(u32At(146 + 12), 44u);  // dayWindowPos.y
    EXPECT_EQ(u32At(182), 1u);
    EXPECT_EQ(u16At(186), 58);
    EXPECT_EQ(u16At(188), 1);
    EXPECT_EQ(u32At(190), 1u);
    EXPECT_EQ(u32At(194), 1u);
    EXPECT_EQ(u32At(198 + 4), 1u);  // saverEnabled[1]
    EXPECT_EQ(b[238], 0xA0);
    EXPECT_EQ(b[257], 0xB3);
    EXPECT_EQ(u16At(258), 17);
    EXPECT_EQ(u32At(260), 1023u);
    EXPECT_EQ(u32At(264), 767u);
    EXPECT_EQ(u32At(268), 99999u);
    EXPECT_EQ(u32At(272), static_cast<std::uint32_t>(-5));
    EXPECT_EQ(u32At(276), 0u);
    EXPECT_EQ(u32At(280), 1u);
    EXPECT_EQ(u16At(284), 300);
    EXPECT_EQ(u16At(286), 2);
    EXPECT_EQ(u32At(288), 1u);
    EXPECT_EQ(u32At(292), 1u);
    EXPECT_EQ(u16At(296), 9);
    EXPECT_EQ(u16At(298), 10);
    EXPECT_EQ(u16At(300), 48);
    // The saver slots lie in two runs: slots 0 to 9 at 198 to 237, the rest from 302, behind
    // fields of other groups.
    EXPECT_EQ(u32At(302), 0u);  // saverEnabled[10]
    EXPECT_EQ(u32At(306), 1u);  // saverEnabled[11]
    EXPECT_EQ(u32At(342), 0u);
    EXPECT_EQ(u32At(346), 1u);
    EXPECT_EQ(u16At(350), 25);
    EXPECT_EQ(u16At(352), 9);
    EXPECT_EQ(u32At(354), 0u);
    EXPECT_EQ(u32At(358), 0u);
    EXPECT_EQ(u32At(362), 0u);

    Settings back;
    decodeSettings(back, b);
    EXPECT_EQ(back, s);
}

// Decoding starts from settings with distinct values, so the result tells three outcomes apart:
// read from the file, set to a group's default, or left as it was.
TEST(SettingsFile, OlderVersionsTakeTheDefaultsOfTheGroupsTheyLack) {
    const Settings before = everyFieldSet();
    struct Case {
        const char* shows;
        Bytes file;
        std::function<void(Settings&)> expect;
    };
    const Case cases[] = {
        {"an empty file is version 0 and reads no positions", {}, [&](Settings& s) {
             EXPECT_EQ(s.mainWindowPos, before.mainWindowPos);
             EXPECT_EQ(s.dayWindowPos, before.dayWindowPos);
             EXPECT_EQ(s.clockInterval, 1);
             EXPECT_EQ(s.minimizeAtStart, 0u);
             EXPECT_EQ(s.language, 0);
             EXPECT_EQ(s.wormCount, 10);
             EXPECT_EQ(s.saverIdleMinutes, 5);
             EXPECT_EQ(s.activateCornerX, before.activateCornerX);  // corners keep theirs
             // Slots 1 and 4 get no default here. Slot 4 proves it, since it held 0 and would
             // otherwise be 1; slot 1 held 1 already.
             for (std::size_t i = 0; i < SaverSlots; ++i)
                 EXPECT_EQ(s.saverEnabled[i], (i == 1 || i == 4) ? before.saverEnabled[i] : 1u) << i;
         }},
        {"version 1 reads four positions", fileOf(1, 146, 0x11), [&](Settings& s) {
             EXPECT_EQ(s.calendarWindowPos.ulReserved2, 0x11111111u);
             EXPECT_EQ(s.dayWindowPos, before.dayWindowPos);
             EXPECT_EQ(s.clockInterval, 1);
         }},
        {"version 2 of 188 bytes reads positions and the clock", fileOf(2, 188, 0x02), [&](Settings& s) {
             // The position at 146, the flag at 182 and the clock at 186 just fit in 188 bytes;
             // language, at 188, is the first field to take its default.
             EXPECT_EQ(s.dayWindowPos.x, 0x02020202);
             EXPECT_EQ(s.minimizeAtStart, 0x02020202u);
             EXPECT_EQ(s.clockInterval, 0x0202);
             EXPECT_EQ(s.language, 0);
             EXPECT_EQ(s.passwordEnabled, 0u);
             EXPECT_EQ(s.password, (std::array<std::uint8_t, PasswordFieldSize>{}));
             EXPECT_EQ(s.saverIdleMinutes, 5);
             EXPECT_EQ(s.swarmColorChange, 1u);
             EXPECT_EQ(s.listAtStart, 1u);
         }},
        {"version 4 keeps a saver slot of version 3 and defaults version 5", fileOf(4, 276, 0x01), [&](Settings& s) {
             // 276 bytes stop just before wormThickLines, the first field of the version 5 group.
             // Slot 12 belongs to that group too: it held 0 before and comes out as 1, while slot
             // 1 is read from the file.
             EXPECT_EQ(s.saverEnabled[1], 0x01010101u);
             EXPECT_EQ(s.saverIdleMinutes, 0x0101);
             EXPECT_EQ(s.blockCornerY, 0x01010101);
             EXPECT_EQ(s.wormThickLines, 1u);
             EXPECT_EQ(s.eyesCount, 2);
             EXPECT_EQ(s.torchSize, 30);
             EXPECT_EQ(s.saverEnabled[12], 1u);
         }},
        {"a version above 5 reads as 5 and ignores the rest", fileOf(7, 400, 0x00), [&](Settings& s) {
             EXPECT_EQ(s.blockCornerOn, 0u);
             EXPECT_EQ(s.wormCount, 0);
             EXPECT_EQ(s.clockInterval, 0);  // taken as it stands
         }},
        {"a clock interval of 10 reads as 1", [] {
             // Only the low byte at 186 is set, so the interval reads as exactly 10, which is
             // replaced by 1; 0 and 0x0202 in the cases above pass unchanged.
             Bytes b = fileOf(2, 188);
             b[186] = 10;
             return b;
         }(), [&](Settings& s) { EXPECT_EQ(s.clockInterval, 1); }},
        {"a file cut inside the password keeps the bytes it lacks", fileOf(5, 248, 0x33), [&](Settings& s) {
             for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(s.password[i], 0x33) << i;
             for (std::size_t i = 10; i < PasswordFieldSize; ++i) EXPECT_EQ(s.password[i], before.password[i]) << i;
             EXPECT_EQ(s.saverIdleMinutes, before.saverIdleMinutes);
         }},
        {"a file cut inside a number keeps its high bytes", fileOf(5, 285, 0x00), [&](Settings& s) {
             EXPECT_EQ(s.wormCount, 0x0100);  // 300 = 0x012C: the low byte is read as 0
             EXPECT_EQ(s.swarmCount, before.swarmCount);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        Settings s = before;
        decodeSettings(s, c.file);
        c.expect(s);
    }
}

// These tests change the global AppSettings and use file names relative to the current folder, so
// they depend on the fixture starting each one with initial settings and no settings file.
class SettingsFileTest : public test::WorkDirTest {};

TEST_F(SettingsFileTest, NoFileChangesNothing) {
    // The result is 0 without a file and 1 once one was read. Without one, wormCount stays at 20,
    // not the 10 of a version 0 file.
    EXPECT_EQ(readSettings(), 0);
    EXPECT_EQ(AppSettings.wormCount, 20);
    EXPECT_EQ(AppSettings.saverIdleMinutes, 5);
    EXPECT_EQ(AppSettings.clockInterval, 1);
    for (std::uint32_t flag : AppSettings.saverEnabled) EXPECT_EQ(flag, 0u);
}

TEST_F(SettingsFileTest, AnEmptyFileIsReadAsVersionZero) {
    writeBytes("Quillo!.cfg", {});
    EXPECT_EQ(readSettings(), 1);
    EXPECT_EQ(AppSettings.wormCount, 10);
    EXPECT_EQ(AppSettings.saverEnabled[0], 1u);
    EXPECT_EQ(AppSettings.saverEnabled[1], 0u);
}

TEST_F(SettingsFileTest, AFileInPathIsReadAndReplacedThere) {
    Settings s = everyFieldSet();
    const auto bytes = encodeSettings(s);
    writeBytes("PATH/Quillo!.cfg", Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(readSettings(), 1);
    EXPECT_EQ(AppSettings, s);
    AppSettings.torchSize = 6;
    // The write must go back to the file that was found, not start a second one in the current
    // folder; torchSize at offset 300 shows that the new value arrived.
    writeSettings(nullptr);
    EXPECT_FALSE(std::filesystem::exists("Quillo!.cfg"));
    const Bytes written = readBytes("PATH/Quillo!.cfg");
    ASSERT_EQ(written.size(), SettingsFileSize);
    EXPECT_EQ(written[300], 6);
}

TEST_F(SettingsFileTest, AWriteIsAlwaysVersionFiveOf366Bytes) {
    writeBytes("Quillo!.cfg", fileOf(7, 500, 0x01));
    readSettings();
    writeSettings(nullptr);
    const Bytes written = readBytes("Quillo!.cfg");
    ASSERT_EQ(written.size(), 366u);
    EXPECT_EQ(written[0], 0x05);
    EXPECT_EQ(written[1], 0x00);

    std::filesystem::remove("Quillo!.cfg");
    writeSettings(nullptr);
    EXPECT_EQ(readBytes("Quillo!.cfg").size(), 366u);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsFileTest, AFailedWriteNamesTheFileUnderErrorWithCancel) {
    std::filesystem::create_directory("Quillo!.cfg");  // nothing can be written in its place
    AppSettings.language = 1;
    writeSettings(nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "ERROR");
    EXPECT_EQ(messages.shown[0].text, "Can't write Quillo!.cfg!");
    EXPECT_EQ(messages.shown[0].button, MessageButton::Cancel);

    std::filesystem::remove("Quillo!.cfg");
    writeBytes("PATH/Quillo!.cfg", fileOf(5, 366));
    AppSettings.language = 0;
    {
        // The inner block ends this object's life before readBytes has to open the file; the old
        // contents must have survived the failed write.
        test::NoFreeFileDescriptors full;
        writeSettings(nullptr);
    }
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].title, "ERROR");
    EXPECT_EQ(messages.shown[1].text, "Kann nicht in " + (dir() / "PATH/Quillo!.cfg").string() + " schreiben!");
    EXPECT_EQ(readBytes("PATH/Quillo!.cfg"), fileOf(5, 366));
}

TEST(WindowPosition, IsClampedOntoTheScreen) {
    struct Case {
        int x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {100, 50, 100, 50},  {2000, 50, 824, 50}, {100, 900, 100, 568},
        {-30, -1, 0, 0},     {824, 568, 824, 568},
    };
    for (const Case& c : cases) {
        WindowPos p;
        p.x = c.x;
        p.y = c.y;
        // A window of 200 by 200 may start at most at 1024 - 200 = 824 and 768 - 200 = 568;
        // negative values become 0.
        clampWindowPos(p, 200, 200, 1024, 768);
        EXPECT_EQ(p.x, c.expectedX);
        EXPECT_EQ(p.y, c.expectedY);
    }
    WindowPos huge;
    huge.x = 10;
    clampWindowPos(huge, 2000, 100, 1024, 768);  // wider than the screen: the left edge wins
    EXPECT_EQ(huge.x, 0);
}

}  // namespace
}  // namespace quillo
