// gravolta: the game with theme A on the terminal.

#include "engine/main_loop.hpp"
#include "themes/theme.hpp"

int main() { return runProgram(kThemeA); }
