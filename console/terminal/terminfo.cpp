// Reading the terminal database. The entry is loaded, the few capabilities
// the frame encoder cares about are copied out as plain data, and the entry
// is let go again: nothing else of the library is used, and nothing is ever
// written to the terminal here.

#include "console/terminal/terminfo.hpp"

#include "console/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <unistd.h>

// Last: it defines a macro for the name of every capability.
#include <term.h>

namespace kavelmir {

namespace {

constexpr const char* kWhatToSet = "set TERM to the terminal's type, such as xterm-256color, screen or linux";

bool hasFlag(const char* name) { return tigetflag(name) > 0; }

// The library answers -1 for a name that is no string capability at all.
bool hasString(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1;
}

TerminalCapabilities capabilitiesOfLoadedEntry() {
    TerminalCapabilities caps;
    caps.backColourErase = hasFlag("bce");
    // A type that names fewer colours (or none) is still sent the eight ANSI
    // ones: the game has no monochrome look of its own.
    caps.colours = std::max(tigetnum("colors"), 8);
    caps.eraseCharacters = hasString("ech");
    caps.repeatCharacter = hasString("rep");
    caps.cursorVisibility = hasString("civis") && hasString("cnorm");
    return caps;
}

}  // namespace

TerminalType terminfoDescribe(const char* term) {
    TerminalType type;
    if (term == nullptr) {
        type.problem = std::string("This game needs to know the terminal, but TERM is not set: ") + kWhatToSet + ".";
        return type;
    }
    const std::string_view name = term;
    if (name.empty()) {
        type.problem = std::string("This game needs to know the terminal, but TERM is empty: ") + kWhatToSet + ".";
        return type;
    }
    if (name == "dumb") {
        type.problem = std::string("TERM=dumb cannot place the cursor, which this game needs: ") + kWhatToSet + ".";
        return type;
    }
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != 0) {  // 0 is OK, -1 ERR
        // Not in the database (a new terminal on an older system): play
        // with what nearly every terminal can do.
        type.capabilities = kConservativeCapabilities;
        return type;
    }
    if (!hasString("cup")) {
        // The name comes from outside, like a file name in any other message.
        type.problem =
            "TERM=" + escapedControls(name) + " cannot place the cursor, which this game needs: " + kWhatToSet + ".";
    } else {
        type.capabilities = capabilitiesOfLoadedEntry();
    }
    del_curterm(cur_term);
    return type;
}

}  // namespace kavelmir
