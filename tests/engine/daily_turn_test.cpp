// The start of a day: interest, the day's place, the encounter draws, the
// cooling of the heat and the market, with every draw in its place.

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/daily_turn.hpp"
#include "engine/market.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/game_fixture.hpp"
#include "support/random_search.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

constexpr std::int32_t kMoneyMax = std::numeric_limits<std::int32_t>::max();

class DailyTurn : public GameTest {
protected:
    // The random state after the market alone is drawn from `state` on a copy
    // of the game; the copy's market is what the turn must leave.
    std::uint32_t stateAfterMarketOnly(std::uint32_t state, GameState& copy) {
        RunContext copyRun(run.theme);
        copyRun.game = copy;
        setRandomState(copyRun.random, state);
        drawMarket(copyRun);
        copy = copyRun.game;
        return copyRun.random.state;
    }

    // A state from which a day after the first brings no chase and no
    // event (the heat is below 9, so only the second chase draw counts), and
    // whose cooling draw, the fourth, lies in [low, high).
    std::uint32_t quietDayState(double low = 0.0, double high = 1.0) {
        const auto state = findRandomState(run.random, [&] {
            (void)rnd(run.random);
            const bool noChase = std::floor(static_cast<double>(rnd(run.random)) * 6) != 1;
            const bool noEvent = std::floor(static_cast<double>(rnd(run.random)) * 3) != 1;
            const double cooling = draw(run);
            return noChase && noEvent && cooling >= low && cooling < high;
        });
        EXPECT_TRUE(state.has_value());
        return state.value_or(0);
    }

    void SetUp() override {
        GameTest::SetUp();
        keys(std::vector<std::string>(12, " "));  // enough for every market message of a day
    }
};

struct Interest {
    std::int32_t debt;
    std::int32_t bank;
    std::int32_t debtAfter;
    std::int32_t bankAfter;
};

void PrintTo(const Interest& c, std::ostream* out) { *out << "debt " << c.debt << " bank " << c.bank; }

class InterestCharge : public DailyTurn, public ::testing::WithParamInterface<Interest> {};

TEST_P(InterestCharge, ATenthOnTheDebtATwentiethOnTheSavingsRoundedDown) {
    game.debt = GetParam().debt;
    game.bank = GetParam().bank;
    untilKeysRunOut([&] { runDailyTurn(run); });
    EXPECT_EQ(game.debt, GetParam().debtAfter);
    EXPECT_EQ(game.bank, GetParam().bankAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Balances, InterestCharge,
    ::testing::Values(Interest{5000, 0, 5500, 0},  // a new game shows 5,500 on its first day
                      Interest{5500, 19, 6050, 19}, Interest{9, 20, 9, 21}, Interest{0, 2000, 0, 2100},
                      // long neglect stops at the limit instead of wrapping round to a negative balance
                      Interest{2000000000, 2100000000, kMoneyMax, kMoneyMax},
                      Interest{kMoneyMax, kMoneyMax, kMoneyMax, kMoneyMax}));

TEST_F(DailyTurn, FirstDayDrawsOnlyTheMarketAndClearsTheFlag) {
    game.location = 1;  // home, yet no lenders on the first day
    const std::uint32_t start = 0x123456;
    GameState copy = game;
    const std::uint32_t expected = stateAfterMarketOnly(start, copy);

    setRandomState(run.random, start);
    runDailyTurn(run);

    EXPECT_EQ(run.random.state, expected);
    EXPECT_EQ(game.todaySet, copy.todaySet);
    EXPECT_FALSE(game.firstDay);
    EXPECT_EQ(game.currentLocationName, "Honda");
}

TEST_F(DailyTurn, LaterDayTakesBothChaseDrawsAndTheEventDrawBeforeTheMarket) {
    game.firstDay = false;
    game.location = 3;
    const std::uint32_t start = quietDayState();
    GameState copy = game;
    setRandomState(run.random, start);
    for (int i = 0; i < 3; ++i) {
        (void)rnd(run.random);
    }
    const std::uint32_t expected = stateAfterMarketOnly(run.random.state, copy);

    setRandomState(run.random, start);
    runDailyTurn(run);

    EXPECT_EQ(run.random.state, expected);  // heat 0: no cooling draw
    EXPECT_EQ(game.currentLocationName, "Yamaha      ");
    EXPECT_EQ(game.todaySet, copy.todaySet);
}

struct Cooling {
    std::int16_t heat;
    double low;
    double high;
    std::int16_t heatAfter;
};

void PrintTo(const Cooling& c, std::ostream* out) { *out << "heat " << c.heat << " draw from " << c.low; }

class HeatCooling : public DailyTurn, public ::testing::WithParamInterface<Cooling> {};

TEST_P(HeatCooling, ForgetsARoundedShareOfTheHeat) {
    game.firstDay = false;
    game.location = 2;
    game.heat = GetParam().heat;
    setRandomState(run.random, quietDayState(GetParam().low, GetParam().high));
    runDailyTurn(run);
    EXPECT_EQ(game.heat, GetParam().heatAfter);
}

INSTANTIATE_TEST_SUITE_P(Draws, HeatCooling,
                         ::testing::Values(Cooling{1, 0.0, 0.49, 1}, Cooling{1, 0.51, 1.0, 0}, Cooling{8, 0.99, 1.0, 0},
                                           Cooling{8, 0.0, 0.01, 8},
                                           Cooling{8, 0.30, 0.31, 6},  // 8 x 0.3 = 2.4 forgotten
                                           // A draw of exactly 0.25: half a point of heat 2 rounds
                                           // to 0 forgotten, 2.5 of heat 10 to 2 (halves to even)
                                           Cooling{2, 0.25, 0.2500001, 2}, Cooling{10, 0.25, 0.2500001, 8}));

TEST_F(DailyTurn, ALaterDayAtHomeVisitsTheLendersAfterTheEncounterDrawsAndBeforeTheMarket) {
    game.firstDay = false;
    game.location = 1;
    game.heat = 4;
    const std::uint32_t start = quietDayState();
    scripted::reset();  // no answer for the loan shark: the turn stops at his offer
    setRandomState(run.random, start);
    untilKeysRunOut([&] { runDailyTurn(run); });

    EXPECT_EQ(screenRow(19).substr(0, 41), " Would you like to visit the Loan Shark? ");
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 3));  // two chase draws, one event draw; no cooling yet
    EXPECT_EQ(game.heat, 4);
    EXPECT_TRUE(game.todaySet.empty());
}

// The police give chase when the notoriety draw, int(rnd() x heat), passes 8
// (or the other draw is 1): a notoriety draw of exactly 8 leaves the player
// alone, one of 9 brings them.
struct NotorietyDraw {
    std::int32_t drawn;
    bool chased;
};

void PrintTo(const NotorietyDraw& c, std::ostream* out) { *out << "notoriety draw " << c.drawn; }

class ChaseByNotoriety : public DailyTurn, public ::testing::WithParamInterface<NotorietyDraw> {};

TEST_P(ChaseByNotoriety, StartsOnlyAboveEight) {
    game.firstDay = false;
    game.location = 2;
    game.heat = 20;
    const std::int32_t drawn = GetParam().drawn;
    const auto start = findRandomState(
        run.random, [&] { return floorDraw(run.random, 20) == drawn && floorDraw(run.random, 6) != 1; });
    ASSERT_TRUE(start.has_value());
    setRandomState(run.random, *start);
    untilKeysRunOut([&] { runDailyTurn(run); });
    const std::string lead(kGravoltaTheme.text(Slot::chase_lead));
    EXPECT_EQ(screenRow(19).starts_with(lead), GetParam().chased) << screenRow(19);
}

INSTANTIATE_TEST_SUITE_P(Draws, ChaseByNotoriety, ::testing::Values(NotorietyDraw{8, false}, NotorietyDraw{9, true}));

// An encounter that ends the game ends the day with it: no event after a
// fatal chase, no lenders although the day is spent at home, no cooling and
// no new market.
struct FatalEncounter {
    const char* name;
    std::function<bool(RandomSource&)> draws;  // the day's draws that lead to the end
    int drawsTaken;
    std::vector<std::string> answers;
};

void PrintTo(const FatalEncounter& c, std::ostream* out) { *out << c.name; }

class EncounterEndsTheGame : public GameTest, public ::testing::WithParamInterface<FatalEncounter> {};

TEST_P(EncounterEndsTheGame, TheTurnReturnsAtOnce) {
    game.firstDay = false;
    game.location = 1;            // home, where the lenders would come next
    game.heat = 5;                // the cooling would take a draw
    game.health = 1;              // any wound is fatal
    offer({{3, 485}, {9, 321}});  // yesterday's market
    const GameState yesterday = game;
    const auto start = findRandomState(run.random, [this] { return GetParam().draws(run.random); });
    ASSERT_TRUE(start.has_value());
    keys(GetParam().answers);
    setRandomState(run.random, *start);

    // The lenders would wait for a key that never comes.
    EXPECT_EQ(runDailyTurn(run), Outcome::gameOver);
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(run.random.state, stateAfterDraws(*start, GetParam().drawsTaken));
    EXPECT_EQ(game.debt, 5500);  // the interest was charged all the same
    EXPECT_EQ(game.heat, 5);
    EXPECT_FALSE(game.firstDay);
    EXPECT_EQ(game.todaySet, yesterday.todaySet);
    EXPECT_EQ(game.market[3].price, 485);
    EXPECT_EQ(game.market[9].price, 321);
}

INSTANTIATE_TEST_SUITE_P(
    Encounters, EncounterEndsTheGame,
    ::testing::Values(FatalEncounter{"chase",
                                     [](RandomSource& r) {
                                         (void)rnd(r);  // heat 5 cannot pass 8
                                         if (floorDraw(r, 6) != 1) {
                                             return false;  // the police give chase
                                         }
                                         const int pursuers = floorDraw(r, 5, 3);
                                         (void)rnd(r);                                    // a cry, unheard from so few
                                         return roundDraw(r, (pursuers + 1) / 2.0) != 0;  // a hit
                                     },
                                     6,  // chase a and b, the group, the cry, the hit and the wound
                                     {"n", " "}},
                      FatalEncounter{"dare",
                                     [](RandomSource& r) {
                                         (void)rnd(r);
                                         return floorDraw(r, 6) != 1 && floorDraw(r, 3) == 1 && floorDraw(r, 22) == 12;
                                     },
                                     4,  // chase a and b, the event draw and its die
                                     {"y", " "}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace kavelmir
