// kavelmir: the game in its street-market words, on the terminal.

#include "apps/program.hpp"
#include "themes/theme.hpp"

int main(int argc, char** argv) {
    constexpr kavelmir::ProgramInfo kProgram{"kavelmir",
                                             "Buy low and sell high in a small-town street market, in 31 game days."};
    return kavelmir::runCommandLine(kProgram, kavelmir::kKavelmirTheme, argc, argv);
}
