#pragma once
// What the program does when it runs in a web page: there is no command
// line; the page is its terminal and settings, and it names the edition.

namespace kavelmir {

// Plays the edition the page names (kavelmir or gravolta) on the page;
// the result is the exit status, as on the terminal (0 after
// "Play again? N", 1 after a fatal stop).
int runWebProgram();

}  // namespace kavelmir
