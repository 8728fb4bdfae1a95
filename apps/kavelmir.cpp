// kavelmir: the game in its street-market words, on the terminal.

#include "engine/main_loop.hpp"
#include "themes/theme.hpp"

int main() { return kavelmir::runProgram(kavelmir::kKavelmirTheme); }
