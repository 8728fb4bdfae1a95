// The colours of the PC's text screen as a terminal is sent them: ANSI
// indices in the terminal's own palette, or the PC's palette as 24-bit
// values, with bold for brightness where the terminal has eight colours.

#include "console/terminal/colour_codes.hpp"

#include <array>
#include <cstddef>

namespace kavelmir {

int ansiColourIndex(int pcColour) {
    // The PC numbers blue and red the other way round from ANSI (and cyan and brown).
    static constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[static_cast<std::size_t>(pcColour & 0x0F)];
}

int foregroundSgr(int pcColour) {
    const int index = ansiColourIndex(pcColour);
    return index < 8 ? 30 + index : 90 + (index - 8);
}

int backgroundSgr(int pcColour) { return 40 + ansiColourIndex(pcColour & 0x07); }

std::uint32_t vgaColour(int pcColour) {
    // The dark colours at two thirds, the bright ones a third higher, and
    // brown's green at half: the PC's text-mode palette.
    static constexpr std::array<std::uint32_t, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return kVga[static_cast<std::size_t>(pcColour & 0x0F)];
}

namespace {

std::string rgbCodes(std::uint32_t rgb) {
    return std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
           std::to_string(rgb & 0xFF);
}

}  // namespace

std::string foregroundCodes(int pcColour, const TerminalCapabilities& caps) {
    if (caps.palette == Palette::vga) {
        return "38;2;" + rgbCodes(vgaColour(pcColour));
    }
    if (caps.colours < 16) {
        return std::to_string(30 + (ansiColourIndex(pcColour) & 7));  // brightness comes from bold
    }
    return std::to_string(foregroundSgr(pcColour));
}

std::string backgroundCodes(int pcColour, const TerminalCapabilities& caps) {
    if (caps.palette == Palette::vga) {
        return "48;2;" + rgbCodes(vgaColour(pcColour & 0x07));
    }
    return std::to_string(backgroundSgr(pcColour));
}

// On a terminal of 8 colours a bright foreground is its colour in bold.
bool boldFor(Attribute attribute, const TerminalCapabilities& caps) {
    return caps.palette == Palette::terminal && caps.colours < 16 && attribute.foreground() >= 8;
}

}  // namespace kavelmir
