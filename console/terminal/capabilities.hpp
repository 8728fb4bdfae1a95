#pragma once
// What a terminal can do, as far as the frame encoder is concerned. Plain
// data: the terminal device reads it from the terminal database for TERM
// and hands it to the encoder, which stays free of any I/O.

#include "console/device_settings.hpp"

namespace kavelmir {

struct TerminalCapabilities {
    // Erasing fills cells in the current background colour. Without it an
    // erase leaves the terminal's own background, which is none of the
    // game's colours, so blanks are then written out instead.
    bool backColourErase = false;
    // Below 16 the bright foregrounds are bold with the colour below them,
    // as the Linux console shows them; from 16 on they are SGR 90-97.
    int colours = 16;
    bool eraseCharacters = false;  // CSI n X
    bool repeatCharacter = false;  // CSI n b repeats the character before it
    bool cursorVisibility = true;  // CSI ? 25 l and CSI ? 25 h
    Palette palette = Palette::terminal;
    friend constexpr bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

// A terminal type the database does not know is taken to be like xterm
// without the extras an older emulator may lack: 16 colours, no erasing in
// colour, no erasing or repeating by count.
inline constexpr TerminalCapabilities kConservativeCapabilities{};

}  // namespace kavelmir
