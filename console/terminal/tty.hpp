#pragma once
// The terminal itself: its modes, its size, writing to it, and giving it back
// from anywhere, signal handlers included. Everything here talks to file
// descriptors 0 and 1.

#include <string_view>

namespace kavelmir {

// Sent when the terminal is given back: colours reset, cursor visible and on
// the line below the game screen (a 25-row window scrolls by one for it).
inline constexpr std::string_view kTerminalRestoreBytes = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

struct WindowSize {
    int rows = 0;  // 0 when the terminal does not say
    int columns = 0;
};

// Events the signal handlers leave for the game's next poll.
enum TtyEvent : unsigned {
    kTtyResized = 1U,  // SIGWINCH
    kTtyResumed = 2U,  // back from a suspension: raw mode again, repaint everything
};

[[nodiscard]] bool ttyStandardStreamsAreTerminals();

// Saves the terminal's settings, installs the handlers that give it back on
// the ending and crash signals and on Ctrl+Z, and switches to raw mode:
// no echo, no line editing, no output processing, Ctrl+C and Ctrl+Z still
// raising their signals. False, with nothing changed, when the terminal's
// settings cannot be read.
[[nodiscard]] bool ttyTakeOver();
void ttyEnterRawMode();

// Writes the restore bytes, puts the saved settings back and removes the
// handlers. Safe to call more than once.
void ttyGiveBack();

// A line for standard error once the terminal is given back (the reason for a
// fatal stop): written after the restore bytes by ttyGiveBack, or by the
// handler of an ending signal that comes first, then forgotten. Control
// characters in it are written as '?', so it cannot drive the terminal; what
// does not fit a fixed buffer of a few hundred bytes is cut.
void ttySetFarewell(std::string_view line);

// Writes all of `bytes`, through partial writes and interruptions. A terminal
// that has gone away makes it give up.
void ttyWriteAll(std::string_view bytes);

[[nodiscard]] WindowSize ttyWindowSize();

// The read end of the pipe the signal handlers write to, for poll(); -1 while
// the terminal is not taken over.
[[nodiscard]] int ttyEventDescriptor();
[[nodiscard]] unsigned ttyTakeEvents();

// The terminal hung up: give it back as well as possible and end the program
// as SIGHUP would.
[[noreturn]] void ttyHangUp();

}  // namespace kavelmir
