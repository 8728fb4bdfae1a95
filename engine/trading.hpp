#pragma once
struct GameState;

// One action on the price board: buy, sell, or the travel menu.
void tradeMenu(GameState& game);
