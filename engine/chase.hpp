#pragma once

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct GameState;

// A police chase: rounds of run or fight until the player gets away, wins or
// dies; the game is over when the player dies.
Outcome runChase(GameState& game);

}  // namespace kavelmir
