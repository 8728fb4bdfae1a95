#pragma once
// The events the event die can pick, one operation each. Each one tests its
// own conditions and, when they fail, leaves screen and state alone.

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct GameState;

// The two items that friends, hippies and a quiet smoke single out.
inline constexpr int kItem3 = 3;
inline constexpr int kItem12 = 12;

// Goods and money gained or lost.
void loseStash(GameState& game, int item);
void meetFriend(GameState& game);
void runFromDogs(GameState& game);
void findGoods(GameState& game);
void loseCash(GameState& game);

// Things offered and dared.
void offerWeapon(GameState& game);
void offerSpace(GameState& game);
Outcome putDare(const GameState& game);

// Things heard and done along the way.
void hearRemark(const GameState& game);
void stopAWhile(const GameState& game);
void hearSong(const GameState& game);

}  // namespace kavelmir
