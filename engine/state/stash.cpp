/*
 * Moves goods into or out of a holding and shifts the carried count and the free space by the same
 * amount. The units asked for are cut to what is held or what fits, so callers should rely on the
 * returned count.
 */
#include "engine/state/stash.hpp"

#include <algorithm>

#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"

namespace kavelmir {

std::int16_t loseUpTo(GameState& game, int item, std::int32_t units) {
    Holding& holding = game.holdings[item];
    // Compared in 32 bits before narrowing: 40000 units asked of 12 held gives 12, not a wrapped
    // 16-bit value.
    const auto moved = static_cast<std::int16_t>(std::min<std::int32_t>(units, holding.count));
    holding.count = saturated<std::int16_t>(holding.count - moved);
    game.carried = saturated<std::int16_t>(game.carried - moved);
    game.freeSpace = saturated<std::int16_t>(game.freeSpace + moved);
    return moved;
}

std::int16_t gainUpTo(GameState& game, int item, std::int32_t units) {
    Holding& holding = game.holdings[item];
    const auto moved = static_cast<std::int16_t>(std::min<std::int32_t>(units, game.freeSpace));
    holding.count = saturated<std::int16_t>(holding.count + moved);
    game.carried = saturated<std::int16_t>(game.carried + moved);
    game.freeSpace = saturated<std::int16_t>(game.freeSpace - moved);
    holding.name = game.catalogue[item].name;
    return moved;
}

}  // namespace kavelmir
