#pragma once
// The terminal's side of a world table (--world=URL): the day's world game
// played, recorded and sent, a game kept from an earlier try sent again
// (--submit), and the day's world board (--scores).

#include <functional>

#include "apps/options.hpp"

namespace kavelmir {

// Plays the game with the options given (the day's seed and the recording's
// file filled in) and gives the exit status.
using PlayWithOptions = std::function<int(const ProgramOptions&)>;

// The exit status: 0 when the game was sent (verified, or still queued) or
// the board printed; 1 when the table cannot be reached, refuses the game or
// answers nonsense, said in one line on standard error.
int runWorld(const ProgramInfo& program, const ProgramOptions& options, const PlayWithOptions& play);

}  // namespace kavelmir
