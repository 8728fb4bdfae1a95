#pragma once
// What both programs do when they run in a web page: there is no command
// line, and the high-score table is the page's file "kavelmir.sco".

namespace kavelmir {

struct Theme;

// Plays the game on the page; the result is the exit status, as on the
// terminal (0 after "Play again? N", 1 after a fatal stop).
int runWebProgram(const Theme& theme);

}  // namespace kavelmir
