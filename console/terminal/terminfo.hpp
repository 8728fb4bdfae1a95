#pragma once
// What the terminal database says about the terminal the game runs on, read
// through the system's terminfo library. Only the terminal device asks.

#include <string>

#include "console/terminal/capabilities.hpp"

namespace kavelmir {

struct TerminalType {
    TerminalCapabilities capabilities;
    // Why the game cannot play on this terminal type, in one line that says
    // what to set; empty when it can.
    std::string problem;
};

// The type named by `term` (TERM's value, null when TERM is not set). No
// name, "dumb", or a type that cannot place the cursor is a problem; a type
// the database lacks plays with kConservativeCapabilities.
[[nodiscard]] TerminalType terminfoDescribe(const char* term);

}  // namespace kavelmir
