#pragma once

namespace kavelmir {
struct GameState;

// Draws today's offers and prices, with the surge and flood messages.
void drawMarket(GameState& game);

}  // namespace kavelmir
