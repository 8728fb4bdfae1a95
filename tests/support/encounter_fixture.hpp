#pragma once
// What the encounter tests share: a console on the scripted device, the tests'
// own theme, a game state as it stands on an ordinary day away from home, and
// small helpers to find random states, replay draws and check the message rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/console_fixture.hpp"
#include "support/encounter_theme.hpp"

namespace kavelmir {

// The second day of a game, at location 3, nothing carried.
[[nodiscard]] GameState encounterDay();

// Every field of the state on one line each, so that a difference shows.
[[nodiscard]] std::string describeState(const GameState& game);

// One draw from `random` as a test predicate sees it: int(rnd() x scale +
// plus) and the rounded rnd() x scale + plus.
[[nodiscard]] int floorDraw(RandomSource& random, double scale, double plus = 0.0);
[[nodiscard]] int roundDraw(RandomSource& random, double scale, double plus = 0.0);

// The event die, int(rnd() x 22), drawn: true when it falls from low to high.
[[nodiscard]] bool dieIn(RandomSource& random, int low, int high);

// The random state after `draws` draws from `from`.
[[nodiscard]] std::uint32_t stateAfterDraws(std::uint32_t from, int draws);

class EncounterTest : public ConsoleTest {
protected:
    void SetUp() override;

    // The same draws from the run's random source.
    [[nodiscard]] int floorDraw(double scale, double plus = 0.0) {
        return kavelmir::floorDraw(run.random, scale, plus);
    }
    [[nodiscard]] int roundDraw(double scale, double plus = 0.0) {
        return kavelmir::roundDraw(run.random, scale, plus);
    }
    [[nodiscard]] bool dieIn(int low, int high) { return kavelmir::dieIn(run.random, low, high); }

    // The first state of the run's random source for which `wanted` holds;
    // the test fails when none does.
    std::uint32_t stateWhere(const std::function<bool()>& wanted);

    // Runs `step` from random state `state`; true when it ran out of keys.
    bool playFrom(std::uint32_t state, const std::function<void()>& step);

    // Rows 19 to 25 as they stand, each checked against `rows` (padded).
    static void expectMessageRows(const std::vector<std::string>& rows);

    RunContext run{encounterTheme()};
    GameState& game = run.game;
};

}  // namespace kavelmir
