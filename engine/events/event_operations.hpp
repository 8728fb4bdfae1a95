#pragma once
// The events the event die can pick, one operation each. Each one tests its
// own conditions and, when they fail, leaves screen and state alone.

#include "engine/state/outcome.hpp"

namespace kavelmir {

struct RunContext;

// The two items that friends, hippies and a quiet smoke single out.
inline constexpr int kItem3 = 3;
inline constexpr int kItem12 = 12;

// Goods and money gained or lost.
void loseStash(RunContext& run, int item);
void meetFriend(RunContext& run);
void runFromDogs(RunContext& run);
void findGoods(RunContext& run);
void loseCash(RunContext& run);

// Things offered and dared.
void offerWeapon(RunContext& run);
void offerSpace(RunContext& run);
Outcome putDare(RunContext& run);

// Things heard and done along the way.
void hearRemark(RunContext& run);
void stopAWhile(RunContext& run);
void hearSong(RunContext& run);

}  // namespace kavelmir
