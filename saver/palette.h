// The saver's colours: the sixteen standard colours animations draw with on a
// display without deep colour, and the palette of 112 entries (seven ramps of
// sixteen) they draw with on a deep-colour display.
#pragma once

#include <array>
#include <cstdint>

namespace quillo {

// Standard colour indexes. Black and white are the two negative indexes,
// which mean the same in both colour models.
enum StandardColour : int {
    ClrWhite = -2,
    ClrBlack = -1,
    ClrBlue = 1,
    ClrRed = 2,
    ClrPink = 3,
    ClrGreen = 4,
    ClrCyan = 5,
    ClrYellow = 6,
    ClrDarkGray = 8,
    ClrDarkBlue = 9,
    ClrDarkRed = 10,
    ClrDarkPink = 11,
    ClrDarkGreen = 12,
    ClrDarkCyan = 13,
    ClrPaleGray = 15,
};

// The colours an animation picks from by index; entries 10 and 13 are both
// green. Animations that must avoid black take entry 1 + randomValue() % 15.
inline constexpr std::array<int, 16> BasicColours{
    ClrBlack, ClrDarkGray, ClrPaleGray, ClrWhite, ClrBlue,     ClrDarkBlue, ClrRed,       ClrDarkRed,
    ClrPink,  ClrDarkPink, ClrGreen,    ClrCyan,  ClrDarkCyan, ClrGreen,    ClrDarkGreen, ClrYellow,
};

// The 0xRRGGBB value of a standard colour index; black for an index that
// stands for none of the colours above.
std::uint32_t standardColourRgb(int colour);

// The palette: entry 16 * r + k of ramp r uses v = 16 * k. Each entry holds
// its 0xRRGGBB value with the flag PcReserved in the byte above it.
inline constexpr int SaverPaletteSize = 112;
inline constexpr std::uint32_t PcReserved = 1;

constexpr std::uint32_t rampRgb(int ramp, int v) {
    const auto rgb = [](int r, int g, int b) {
        return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    };
    switch (ramp) {
    case 0: return rgb(v, 0, 0);                    // black to red
    case 1: return rgb(255, v, 0);                  // red to yellow
    case 2: return rgb(255 - v, 255, v);            // yellow to (15, 255, 240)
    case 3: return rgb(0, 255 - v, 255);            // cyan to (0, 15, 255)
    case 4: return rgb(v, 0, 255 - v);              // blue to (240, 0, 15)
    case 5: return rgb(255, v, v);                  // red to (255, 240, 240)
    case 6: return rgb(255 - v, 255 - v, 255 - v);  // white to (15, 15, 15)
    default: return 0;
    }
}

inline constexpr std::array<std::uint32_t, SaverPaletteSize> SaverPalette = [] {
    std::array<std::uint32_t, SaverPaletteSize> entries{};
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 16; ++k)
            entries[static_cast<std::size_t>(16 * r + k)] = PcReserved << 24 | rampRgb(r, 16 * k);
    return entries;
}();

// The 0xRRGGBB value of palette entry `index`; black outside 0..111.
constexpr std::uint32_t paletteRgb(int index) {
    return index >= 0 && index < SaverPaletteSize ? SaverPalette[static_cast<std::size_t>(index)] & 0xFFFFFFu : 0;
}

}  // namespace quillo
