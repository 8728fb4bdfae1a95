#pragma once

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct GameState;

// The day's random event, chosen by one throw of the event die; a dare taken
// ends the game.
Outcome runRandomEvent(GameState& game);

}  // namespace kavelmir
