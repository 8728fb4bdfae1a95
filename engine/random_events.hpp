#pragma once

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct RunContext;

// The day's random event, chosen by one throw of the event die; a dare taken
// ends the game.
Outcome runRandomEvent(RunContext& run);

}  // namespace kavelmir
