#pragma once
// What both programs do when they run in a web page: there is no command
// line; the page is their terminal, and its address their settings.

namespace kavelmir {

struct Theme;

// Plays the game on the page; the result is the exit status, as on the
// terminal (0 after "Play again? N", 1 after a fatal stop).
int runWebProgram(const Theme& theme);

}  // namespace kavelmir
