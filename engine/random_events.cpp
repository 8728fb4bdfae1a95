#include "engine/random_events.hpp"

#include "engine/game_state.hpp"

// Placeholder until this encounter is built: the daily turn already takes its
// draws and calls it at its place.
void runRandomEvent(GameState& /*game*/) {}
