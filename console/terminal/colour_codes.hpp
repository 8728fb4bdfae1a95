#pragma once
// The SGR parameters that give a PC colour on a terminal.

#include <cstdint>
#include <string>

#include "console/frame.hpp"
#include "console/terminal/capabilities.hpp"

namespace kavelmir {

// The ANSI colour index of a PC colour 0..15, and its SGR numbers on a
// terminal of 16 colours.
[[nodiscard]] int ansiColourIndex(int pcColour);
[[nodiscard]] int foregroundSgr(int pcColour);
[[nodiscard]] int backgroundSgr(int pcColour);

// A PC colour 0..15 in the PC's own text-mode palette, as 0xRRGGBB.
[[nodiscard]] std::uint32_t vgaColour(int pcColour);

// The SGR parameters ("97", "38;2;255;255;255") that set a foreground and a
// background on a terminal of `caps`.
[[nodiscard]] std::string foregroundCodes(int pcColour, const TerminalCapabilities& caps);
[[nodiscard]] std::string backgroundCodes(int pcColour, const TerminalCapabilities& caps);

// On a terminal of 8 colours a bright foreground is its colour in bold.
[[nodiscard]] bool boldFor(Attribute attribute, const TerminalCapabilities& caps);

}  // namespace kavelmir
