// gravolta: the game in its motocross words, on the terminal.

#include "apps/program.hpp"
#include "themes/theme.hpp"

int main(int argc, char** argv) {
    constexpr kavelmir::ProgramInfo kProgram{"gravolta",
                                             "Trade bike parts between bike shops against the clock, in 31 game days."};
    return kavelmir::runCommandLine(kProgram, kavelmir::kGravoltaTheme, argc, argv);
}
