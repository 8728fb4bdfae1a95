// gravolta: the game in its motocross words, in a web page.

#include "apps/web_program.hpp"
#include "themes/theme.hpp"

int main() { return kavelmir::runWebProgram(kavelmir::kGravoltaTheme); }
