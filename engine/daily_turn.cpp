#include "engine/daily_turn.hpp"

#include <cstdint>

#include "engine/chase.hpp"
#include "engine/lenders.hpp"
#include "engine/market.hpp"
#include "engine/random_events.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

namespace {

constexpr int kHome = 1;

// A tenth a day on the debt, a twentieth on the savings, in whole dollars.
// A balance left to grow for long enough would pass the 32-bit limit; it
// stops there instead of wrapping round.
void chargeInterest(RunContext& run) {
    GameState& game = run.game;
    game.debt = addSaturated<std::int32_t>(game.debt, game.debt / 10);
    game.bank = addSaturated<std::int32_t>(game.bank, game.bank / 20);
}

// The police forget a random share of the player's notoriety overnight.
void coolHeat(RunContext& run) {
    GameState& game = run.game;
    if (game.heat == 0) {
        return;
    }
    const std::int32_t forgotten = roundedOf(draw(run) * game.heat);  // from 0 to all of it
    game.heat = saturated<std::int16_t>(game.heat - forgotten);
}

}  // namespace

Outcome runDailyTurn(RunContext& run) {
    GameState& game = run.game;
    chargeInterest(run);
    game.currentLocationName = game.locationNames[game.location];

    if (!game.firstDay) {
        // Both chase draws are taken whatever the first one gives.
        const std::int32_t a = floorOf(draw(run) * game.heat);
        const std::int32_t b = floorOf(draw(run) * 6);
        if (a > 8 || b == 1) {
            if (runChase(run) == Outcome::gameOver) {
                return Outcome::gameOver;
            }
        }
        if (floorOf(draw(run) * 3) == 1) {
            if (runRandomEvent(run) == Outcome::gameOver) {
                return Outcome::gameOver;
            }
        }
        if (game.location == kHome) {
            visitLenders(run);
        }
    }

    coolHeat(run);
    for (MarketSlot& slot : game.market.rows) {
        slot.price = 0;
    }
    game.firstDay = false;
    drawMarket(run);
    return Outcome::goesOn;
}

}  // namespace kavelmir
