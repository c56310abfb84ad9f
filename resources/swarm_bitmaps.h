// The Swarm saver's picture as 16-colour bitmaps: the heap (125) and three
// phases of the fumes rising from it (126, 127, 128). Each is pixel art, one
// character a pel, rows from the top; no Qt, so the saver's core can use it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quillo {

struct PixelArt {
    int id = 0;
    int width = 0;
    int height = 0;
    std::span<const char* const> rows;  // `height` rows of `width` characters, from the top
};

// The characters of the art, by 16-colour index: '.' 0 black, 'r' 1 dark
// red, 'g' 2 dark green, 'y' 3 dark yellow, 'b' 4 dark blue, 'm' 5 dark
// magenta, 'c' 6 dark cyan, 'l' 7 light grey, 'd' 8 dark grey, 'R' 9 red,
// 'G' 10 green, 'Y' 11 yellow, 'B' 12 blue, 'M' 13 magenta, 'C' 14 cyan,
// 'W' 15 white.
inline constexpr char SixteenColourChars[] = ".rgybmcldRGYBMCW";

// The 0xRRGGBB value of a 16-colour index; black outside 0..15.
std::uint32_t sixteenColourRgb(int index);
// The index a character of the art stands for; -1 for none.
int sixteenColourIndex(char c);

// Bitmap `id` (125..128), or null for any other number.
const PixelArt* swarmBitmap(int id);

// The art's pels as 0xRRGGBB, rows from the bottom (width * height values),
// as the canvas's writeBlock takes them. A character that stands for no
// colour is black.
std::vector<std::uint32_t> pixelArtRgb(const PixelArt& art);

}  // namespace quillo
