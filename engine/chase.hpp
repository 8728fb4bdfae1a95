#pragma once

namespace kavelmir {
struct GameState;

// A police chase: rounds of run or fight until the player gets away, wins or dies.
void runChase(GameState& game);

}  // namespace kavelmir
