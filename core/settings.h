// The one settings record, its file "Quillo!.cfg" (version 5, 366 bytes,
// little-endian, field by field) and the window-position contract.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/message.h"

namespace quillo {

// A window's place as the window system reported it; only x and y are read back.
struct WindowPos {
    std::uint32_t fl = 0;
    std::int32_t cy = 0;
    std::int32_t cx = 0;
    std::int32_t y = 0;  // lower edge, pels from the bottom of the screen
    std::int32_t x = 0;  // left edge, pels from the left of the screen
    std::uint32_t hwndInsertBehind = 0;
    std::uint32_t hwnd = 0;
    std::uint32_t ulReserved1 = 0;
    std::uint32_t ulReserved2 = 0;

    bool operator==(const WindowPos&) const = default;
};

inline constexpr std::size_t SaverSlots = 20;  // 14 animations, 6 spare
inline constexpr std::size_t PasswordFieldSize = 20;
inline constexpr std::int32_t NoCorner = 99999;

struct Settings {
    WindowPos mainWindowPos;
    WindowPos listWindowPos;
    WindowPos editWindowPos;
    WindowPos calendarWindowPos;
    WindowPos dayWindowPos;
    std::uint32_t minimizeAtStart = 0;
    std::uint16_t clockInterval = 1;
    std::uint16_t language = 0;
    std::uint32_t alwaysOnTop = 0;
    std::uint32_t passwordEnabled = 0;
    std::array<std::uint32_t, SaverSlots> saverEnabled{};
    std::array<std::uint8_t, PasswordFieldSize> password{};
    std::uint16_t saverIdleMinutes = 5;
    std::int32_t activateCornerX = 0;
    std::int32_t activateCornerY = 0;
    std::int32_t blockCornerX = 0;
    std::int32_t blockCornerY = 0;
    std::uint32_t wormThickLines = 1;
    std::uint32_t swarmThickLines = 0;
    std::uint16_t wormCount = 20;
    std::uint16_t swarmCount = 45;
    std::uint32_t swarmColorChange = 0;
    std::uint32_t puzzleSlow = 0;
    std::uint16_t puzzlePartSize = 0;
    std::uint16_t eyesCount = 2;
    std::uint16_t torchSize = 30;
    std::uint32_t listAtExit = 1;
    std::uint32_t mouseFocus = 0;
    std::uint16_t swarmSpeed = 3;
    std::uint16_t swarmHunted = 3;
    std::uint32_t listAtStart = 1;
    std::uint32_t activateCornerOn = 1;
    std::uint32_t blockCornerOn = 1;

    bool operator==(const Settings&) const = default;
};

// The settings in force for the whole program.
extern Settings AppSettings;

inline constexpr std::uint16_t SettingsVersion = 5;
inline constexpr std::size_t SettingsFileSize = 366;

// Applies the content of a settings file to `settings`: the groups its version
// holds are read as far as the bytes go (a field cut by the end keeps the
// bytes that are missing), the groups it lacks take their defaults.
void decodeSettings(Settings& settings, std::span<const std::uint8_t> file);

std::array<std::uint8_t, SettingsFileSize> encodeSettings(const Settings& settings);

// Reads "Quillo!.cfg" into AppSettings: 1 when the file was found and opened,
// 0 (nothing changed) otherwise.
int readSettings();

// Writes AppSettings as version 5; a failure is shown in a box owned by `owner`.
void writeSettings(Owner owner);

// The window-position contract on opening: moves the stored x and y so that a
// window of `width` by `height` lies on the screen (not past the right or top
// edge, then not below 0) and stores the corrected values back into `pos`.
void clampWindowPos(WindowPos& pos, int width, int height, int screenWidth, int screenHeight);

}  // namespace quillo
