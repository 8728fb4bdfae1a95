#pragma once
// The sixteen colours of the PC's text screen by name, and a pair of them as
// the screen core's setColor takes it. A foreground from 16 on blinks.

namespace kavelmir {

enum PcColour : int {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
};

// Added to a foreground: the cell blinks.
inline constexpr int kBlinking = 16;

struct Colours {
    int foreground;
    int background;
};

}  // namespace kavelmir
