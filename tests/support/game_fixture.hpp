#pragma once
// A console on the scripted device, a run of gravolta and a fresh game: what
// the engine's operations find when the main loop calls them on a first day.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/main_loop.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/console_fixture.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

class GameTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        newGame(run);
        game.currentLocationName = game.locationNames[game.location];
    }

    // Today's market holds exactly these items at these prices.
    void offer(std::initializer_list<std::pair<int, std::int32_t>> items) {
        game.todaySet.clear();
        for (MarketSlot& slot : game.market.rows) {
            slot.price = 0;
        }
        for (const auto& [item, price] : items) {
            game.todaySet.push_back(static_cast<std::int16_t>(item));
            game.market[item] = MarketSlot{game.catalogue[item].name, price};
        }
    }

    // Runs `step` until it returns or polls for a key after the last one.
    template <typename Step>
    static void untilKeysRunOut(Step step) {
        try {
            step();
        } catch (const scripted::KeysExhausted&) {
        }
    }

    RunContext run{kGravoltaTheme};
    GameState& game = run.game;
};

}  // namespace kavelmir
