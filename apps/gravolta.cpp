// gravolta: the game in its motocross words, on the terminal.

#include "engine/main_loop.hpp"
#include "themes/theme.hpp"

int main() { return kavelmir::runProgram(kavelmir::kGravoltaTheme); }
