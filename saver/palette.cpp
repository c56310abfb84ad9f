/*
 * Turns a standard colour index into its RGB value through a plain switch.
 */
#include "saver/palette.h"

namespace quillo {

std::uint32_t standardColourRgb(int colour) {
    switch (colour) {
    case ClrWhite: return 0xFFFFFF;
    case ClrBlack: return 0x000000;
    case ClrBlue: return 0x0000FF;
    case ClrRed: return 0xFF0000;
    case ClrPink: return 0xFF00FF;
    case ClrGreen: return 0x00FF00;
    case ClrCyan: return 0x00FFFF;
    case ClrYellow: return 0xFFFF00;
    case ClrDarkGray: return 0x808080;
    case ClrDarkBlue: return 0x000080;
    case ClrDarkRed: return 0x800000;
    case ClrDarkPink: return 0x800080;
    case ClrDarkGreen: return 0x008000;
    case ClrDarkCyan: return 0x008080;
    case ClrPaleGray: return 0xCCCCCC;
    // Unused indexes such as 0, 7 and 14 end here; palette indexes need paletteRgb instead, since
    // 1 would come out blue here.
    default: return 0x000000;
    }
}

}  // namespace quillo
