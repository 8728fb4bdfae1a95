#pragma once
// Goods that come and go outside the market: lost to a friend, a hippy or the
// dogs, or gained from a friend or a find. Both moves keep `carried` and
// `freeSpace` in step with the holding.

#include <cstdint>

namespace kavelmir {

struct GameState;

// Takes up to `units` of `item` away (never more than are held); returns how
// many went.
std::int16_t loseUpTo(GameState& game, int item, std::int32_t units);

// Adds up to `units` of `item` (never more than the free space holds) and names
// the holding after the catalogue item; returns how many came.
std::int16_t gainUpTo(GameState& game, int item, std::int32_t units);

}  // namespace kavelmir
