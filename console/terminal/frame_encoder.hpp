#pragma once
// Turning a frame into the VT bytes that show it, sending only what changed.
// Pure: no I/O. It works from the frame the terminal shows, the frame to show
// and what is known about the terminal's cursor and colours, and it updates
// the latter to what the bytes leave behind.

#include <string>

#include "console/frame.hpp"
#include "console/terminal/capabilities.hpp"

namespace kavelmir {

struct TerminalState {
    int row = 0;     // cursor row 1..25; 0 when unknown
    int column = 0;  // cursor column 1..80; 0 when unknown (as after a write in column 80)
    bool attributeKnown = false;
    Attribute attribute{};  // the colours in force when attributeKnown
    bool cursorVisibilityKnown = false;
    bool cursorVisible = false;
    // The window's size when known (0 when not). Erasing to the end of a line
    // or clearing the whole screen also colours whatever lies beyond the
    // game's 80 x 25, so those two are used only on a window of exactly that
    // size; elsewhere a larger window keeps a plain margin.
    int windowRows = 0;
    int windowColumns = 0;
};

// The bytes that turn a terminal showing `shown` into one showing `next`;
// `shown` null means the terminal's content is unknown: it is cleared and
// every cell painted. The screen sits at the terminal's top left corner.
// Only what `capabilities` allow is used: blanks are erased only where
// erasing fills in the current background, and runs of one character are
// repeated by count only where the terminal can.
[[nodiscard]] std::string encodeFrame(const Frame* shown, const Frame& next, TerminalState& terminal,
                                      const TerminalCapabilities& capabilities);

}  // namespace kavelmir
