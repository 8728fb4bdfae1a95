#pragma once
// What both programs do with their command line.

#include "apps/options.hpp"

namespace kavelmir {

struct Theme;

// Reads the command line (`argv` as main gets it). --help, --version and
// --scores are answered on standard output without the console, so they work
// without a terminal; otherwise the game is played on the terminal with the
// options' settings. The result is the exit status: 0; 1 when there is no
// terminal, the high-score file cannot be used, or the answer cannot be
// written; 2 for a wrong command line, said in one line on standard error
// with nothing on standard output.
int runCommandLine(const ProgramInfo& program, const Theme& theme, int argc, char** argv);

}  // namespace kavelmir
