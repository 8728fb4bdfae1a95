#pragma once
// How the program ends from deep inside: the fatal stop of the game, or a
// device that cannot start. The entry point catches it and exits with
// `status`; whoever throws it has already said why.

namespace kavelmir {

struct ProgramStop {
    int status;
};

}  // namespace kavelmir
