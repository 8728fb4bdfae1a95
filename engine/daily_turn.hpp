#pragma once

namespace kavelmir {
struct GameState;

// The start of a day: interest, the day's location, the chase and event
// draws, the lenders at home, cooling and the day's market.
void runDailyTurn(GameState& game);

}  // namespace kavelmir
