// The spine's own operations: the date and a fresh game.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/state/draws.hpp"
#include "support/game_fixture.hpp"
#include "support/gun_letters.hpp"

namespace kavelmir {

namespace {

// The day is what advanceDate returns, which can differ from the day in the text: after 12-31 it
// is 32 while the date still reads 12-31.
struct DateStep {
    const char* before;
    int day;
    const char* after;
};

// Names a failing case by its starting date.
void PrintTo(const DateStep& step, std::ostream* out) { *out << step.before; }

class AdvanceDate : public ::testing::TestWithParam<DateStep> {};

TEST_P(AdvanceDate, MovesTheDayOnAndLeavesMonthAndYearAlone) {
    GameState game;
    const std::string before = GetParam().before;
    // The text is month, day, year: two characters from position 3 are the day, everything from
    // position 6 the year, so "12-09-1950" gives 9 and 1950.
    game.day = static_cast<std::int16_t>(std::stoi(before.substr(3, 2)));
    game.year = static_cast<std::int16_t>(std::stoi(before.substr(6)));
    // The month is never set here, so this also checks that a fresh GameState stands in December
    // before the date is moved.
    ASSERT_EQ(dateText(game), before);
    EXPECT_EQ(advanceDate(game), GetParam().day);
    EXPECT_EQ(dateText(game), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Days, AdvanceDate,
                         ::testing::Values(DateStep{"12-01-1977", 2, "12-02-1977"},
                                           DateStep{"12-09-1950", 10, "12-10-1950"},
                                           DateStep{"12-19-1999", 20, "12-20-1999"},
                                           DateStep{"12-30-1968", 31, "12-31-1968"},
                                           // after the last day the date keeps day 31
                                           DateStep{"12-31-1968", 32, "12-31-1968"}));

using NewGame = GameTest;

TEST_F(NewGame, AReplayResetsTheGameButNotTheHoldingNames) {
    // Each value differs from the one a new game sets, so a field left out of the reset shows up
    // below.
    game.cash = -18878;
    game.bank = 4000;
    game.debt = 0;
    game.health = -3;
    game.freeSpace = 7;
    game.carried = 93;
    game.heat = 41;
    game.location = 4;
    game.guns = gunsFrom("B3");
    game.firstDay = false;
    game.holdings[4] = Holding{"Tires    ", 93};
    game.catalogue[2].name = "garbage";

    newGame(run);

    EXPECT_EQ(game.cash, 2000);
    EXPECT_EQ(game.bank, 0);
    EXPECT_EQ(game.debt, 5000);
    EXPECT_EQ(game.health, 100);
    EXPECT_EQ(game.freeSpace, 100);
    EXPECT_EQ(game.carried, 0);
    EXPECT_EQ(game.heat, 0);
    EXPECT_EQ(game.location, 1);
    EXPECT_TRUE(game.guns.empty());
    EXPECT_TRUE(game.firstDay);
    EXPECT_EQ(game.holdings[4].count, 0);
    // Only the count of a holding is cleared and its name stays, whereas the catalogue's name is
    // read afresh.
    EXPECT_EQ(game.holdings[4].name, "Tires    ");
    EXPECT_EQ(game.catalogue[2].name, "Shocks   ");
}

TEST_F(NewGame, ReadsTheDataLinesWithTheirBlanks) {
    newGame(run);
    EXPECT_EQ(game.locationNames[1], "Honda");
    // The trailing blanks are part of the stored name; code that prints it has to strip them
    // itself.
    EXPECT_EQ(game.locationNames[3], "Yamaha      ");
    EXPECT_EQ(game.locationNames[6], "Suzuki  ");
    EXPECT_EQ(game.catalogue[1].name, "Seat     ");
    EXPECT_EQ(game.catalogue[12].name, "Pads     ");
    // Base and spread together give the normal price range: 15000 up to 15000 + 15000 = 30000.
    EXPECT_EQ(game.catalogue[2].basePrice, 15000);
    EXPECT_EQ(game.catalogue[2].spread, 15000);
    // A set flag is -1 and a clear one 0, so compare with 0 and not with 1.
    EXPECT_EQ(game.catalogue[2].surgeFlag, -1);
    EXPECT_EQ(game.catalogue[12].floodFlag, -1);
    EXPECT_EQ(game.catalogue[12].surgeFlag, 0);
}

TEST_F(NewGame, DrawsTheYearWithOneDraw) {
    // From this state the next draw is 0.5505335: 1976.98 rounds to 1977.
    setRandomState(run.random, 0x58E500);
    newGame(run);
    EXPECT_EQ(dateText(game), "12-01-1977");
    const std::uint32_t after = run.random.state;
    // Back to the same start for a single draw: if newGame drew twice or not at all, the two end
    // states would differ.
    setRandomState(run.random, 0x58E500);
    (void)rnd(run.random);
    EXPECT_EQ(run.random.state, after);
}

TEST_F(NewGame, YearsRunFrom1950To1999BothIncluded) {
    int earliest = 9999;
    int latest = 0;
    // The step of 4099 spreads 4094 starting states over the 24-bit range. That many are needed
    // because rounding gives the two end years only half the share of the others, about 1 draw in
    // 98 each.
    for (std::uint32_t state = 0; state < (1U << 24); state += 4099) {
        setRandomState(run.random, state);
        newGame(run);
        ASSERT_EQ(dateText(game).substr(0, 6), "12-01-");
        const int year = std::stoi(dateText(game).substr(6));
        earliest = std::min(earliest, year);
        latest = std::max(latest, year);
    }
    EXPECT_EQ(earliest, 1950);
    EXPECT_EQ(latest, 1999);
}

}  // namespace

}  // namespace kavelmir
