/*
 * Builds the game state, random states and checks that encounter tests work with. A test can hand
 * stateWhere a predicate made of the draw helpers, pass the state it finds to playFrom, and then
 * compare the result through describeState or expectMessageRows. The member draw helpers and the
 * step under test advance the same random source, so a predicate has to draw in the order the step
 * will.
 */
#include "support/encounter_fixture.hpp"

#include <cmath>
#include <sstream>

#include "console/scripted/controls.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_theme.hpp"
#include "support/gun_letters.hpp"
#include "support/random_search.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

GameState encounterDay() {
    GameState game;
    startNewGame(game, encounterTheme());
    // 5000 owed at the start plus a tenth of it, 500.
    game.debt = 5500;  // a day's interest
    game.location = 3;
    game.day = 2;
    game.year = 1986;
    game.firstDay = false;
    // The name is held apart from the number, so it is set only after location has its final
    // value.
    game.currentLocationName = game.locationNames[game.location];
    for (int item = 1; item <= kItems; ++item) {
        game.holdings[item].name = game.catalogue[item].name;
    }
    return game;
}

std::string describeState(const GameState& game) {
    std::ostringstream out;
    out << "cash " << game.cash << "\nbank " << game.bank << "\ndebt " << game.debt << "\nhealth " << game.health
        << "\nfreeSpace " << game.freeSpace << "\ncarried " << game.carried << "\nheat " << game.heat << "\nlocation "
        << game.location << "\nguns '" << gunLetters(game.guns) << "'\ndate " << dateText(game) << "\nfirstDay "
        << game.firstDay << "\nlocationName '" << game.currentLocationName << "'\ntodaySet";
    for (const auto item : game.todaySet) {
        out << ' ' << item;
    }
    for (int item = 1; item <= kItems; ++item) {
        const Holding& holding = game.holdings[item];
        out << "\nholding " << item << " '" << holding.name << "' " << holding.count << " market "
            << game.market[item].price;
    }
    return out.str();
}

// Floor rounds downwards where a bare cast would round towards zero: a draw of 0.25 with scale 2
// and plus -1 gives -0.5, hence -1 and not 0.
int floorDraw(RandomSource& random, double scale, double plus) {
    return static_cast<int>(std::floor(static_cast<double>(rnd(random)) * scale + plus));
}

// In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundDraw(RandomSource& random, double scale, double plus) {
    return static_cast<int>(std::nearbyint(static_cast<double>(rnd(random)) * scale + plus));
}

// Both bounds count as hits, and one draw is used up whatever the answer.
bool dieIn(RandomSource& random, int low, int high) {
    const int e = floorDraw(random, 22);
    return e >= low && e <= high;
}

std::uint32_t stateAfterDraws(std::uint32_t from, int draws) {
    RandomSource random;
    setRandomState(random, from);
    for (int i = 0; i < draws; ++i) {
        (void)rnd(random);
    }
    return random.state;
}

void EncounterTest::SetUp() {
    ConsoleTest::SetUp();
    game = encounterDay();
}

// EXPECT_TRUE does not leave the function, so a failed search still returns, with 0 as the state.
std::uint32_t EncounterTest::stateWhere(const std::function<bool()>& wanted) {
    const auto found = findRandomState(run.random, wanted);
    EXPECT_TRUE(found.has_value()) << "no random state gives the case";
    return found.value_or(0);
}

// Only running out of keys is caught; another exception from the step reaches the test.
bool EncounterTest::playFrom(std::uint32_t state, const std::function<void()>& step) {
    setRandomState(run.random, state);
    try {
        step();
    } catch (const scripted::KeysExhausted&) {
        return true;
    }
    return false;
}

void EncounterTest::expectMessageRows(const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = 19 + static_cast<int>(i);
        EXPECT_EQ(screenRow(row), paddedRow(rows[i])) << "row " << row;
    }
}

}  // namespace kavelmir
