// The start of a day: interest, the day's place, the encounter draws, the
// cooling of the heat and the market, with every draw in its place.

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/daily_turn.hpp"
#include "engine/game_fixture.hpp"
#include "engine/market.hpp"
#include "support/random_search.hpp"

namespace {

constexpr std::int32_t kMoneyMax = std::numeric_limits<std::int32_t>::max();

class DailyTurn : public GameTest {
protected:
    // The random state after the market alone is drawn from `state` on a copy
    // of the game; the copy's market is what the turn must leave.
    std::uint32_t stateAfterMarketOnly(std::uint32_t state, GameState& copy) {
        setRandomState(state);
        drawMarket(copy);
        return randomState();
    }

    // A state from which a day after the first brings no chase and no
    // event (the heat is below 9, so only the second chase draw counts), and
    // whose cooling draw, the fourth, lies in [low, high).
    static std::uint32_t quietDayState(double low = 0.0, double high = 1.0) {
        const auto state = findRandomState([&] {
            (void)rnd();
            const bool noChase = std::floor(static_cast<double>(rnd()) * 6) != 1;
            const bool noEvent = std::floor(static_cast<double>(rnd()) * 3) != 1;
            const double cooling = rnd();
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
    untilKeysRunOut([&] { runDailyTurn(game); });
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

    setRandomState(start);
    runDailyTurn(game);

    EXPECT_EQ(randomState(), expected);
    EXPECT_EQ(game.todaySet, copy.todaySet);
    EXPECT_FALSE(game.firstDay);
    EXPECT_EQ(game.currentLocationName, "Honda");
}

TEST_F(DailyTurn, LaterDayTakesBothChaseDrawsAndTheEventDrawBeforeTheMarket) {
    game.firstDay = false;
    game.location = 3;
    const std::uint32_t start = quietDayState();
    GameState copy = game;
    setRandomState(start);
    for (int i = 0; i < 3; ++i) {
        (void)rnd();
    }
    const std::uint32_t expected = stateAfterMarketOnly(randomState(), copy);

    setRandomState(start);
    runDailyTurn(game);

    EXPECT_EQ(randomState(), expected);  // heat 0: no cooling draw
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
    setRandomState(quietDayState(GetParam().low, GetParam().high));
    runDailyTurn(game);
    EXPECT_EQ(game.heat, GetParam().heatAfter);
}

INSTANTIATE_TEST_SUITE_P(Draws, HeatCooling,
                         ::testing::Values(Cooling{1, 0.0, 0.49, 1}, Cooling{1, 0.51, 1.0, 0},
                                           Cooling{8, 0.99, 1.0, 0}, Cooling{8, 0.0, 0.01, 8},
                                           Cooling{8, 0.30, 0.31, 6}));  // 8 x 0.3 = 2.4 forgotten

}  // namespace
