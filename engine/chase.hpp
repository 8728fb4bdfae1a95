#pragma once

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct RunContext;

// A police chase: rounds of run or fight until the player gets away, wins or
// dies; the game is over when the player dies.
Outcome runChase(RunContext& run);

}  // namespace kavelmir
