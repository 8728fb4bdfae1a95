#pragma once

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct RunContext;

// The start of a day: interest, the day's location, the chase and event
// draws, the lenders at home, cooling and the day's market. A chase or dare
// that ends the game ends the turn there.
Outcome runDailyTurn(RunContext& run);

}  // namespace kavelmir
