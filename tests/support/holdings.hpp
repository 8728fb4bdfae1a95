#pragma once
// Goods put straight into the player's hands, for tests that start with a
// load: carried and free space move with the count, as a trade would move them.

#include <cstdint>

#include "engine/state/game_state.hpp"

namespace kavelmir {

// The player holds `count` units of `item` (whatever was held of it before).
inline void hold(GameState& game, int item, std::int16_t count) {
    Holding& holding = game.holdings[item];
    game.carried = static_cast<std::int16_t>(game.carried - holding.count + count);
    game.freeSpace = static_cast<std::int16_t>(game.freeSpace + holding.count - count);
    holding.count = count;
    holding.name = game.catalogue[item].name;
}

}  // namespace kavelmir
