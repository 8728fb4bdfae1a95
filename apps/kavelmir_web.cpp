// kavelmir: the game in its street-market words, in a web page.

#include "apps/web_program.hpp"
#include "themes/theme.hpp"

int main() { return kavelmir::runWebProgram(kavelmir::kKavelmirTheme); }
