// kavelmir: the game with theme B on the terminal.

#include "engine/main_loop.hpp"
#include "themes/theme.hpp"

int main() { return runProgram(kThemeB); }
