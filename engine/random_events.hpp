#pragma once

namespace kavelmir {
struct GameState;

// The day's random event, chosen by one throw of the event die.
void runRandomEvent(GameState& game);

}  // namespace kavelmir
