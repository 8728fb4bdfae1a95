#pragma once

namespace kavelmir {
struct GameState;

// The loan shark and then the bank, on a day spent at home.
void visitLenders(GameState& game);

}  // namespace kavelmir
