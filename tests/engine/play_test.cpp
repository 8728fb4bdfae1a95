// The real program played key by key from a known random state: the
// introduction, the first day, trading on the board and travel.

#include <gtest/gtest.h>

#include <string>

#include "engine/state/game_state.hpp"
#include "support/scenario.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Right after seeding at noon; gravolta's first board from here is
// A Seat $1,405, B Shocks $25,005, C Helmets $485, ... on 12-01-1977.
constexpr std::uint32_t kNoon = 0x58E500;

// Every call starts a fresh game from the same random state, so two calls whose key lists begin
// alike pass through the same prices and events up to where the lists part. The tests below rely
// on this when they compare two plays. The scenario keeps only a pointer to the theme, so the
// theme has to outlive the call.
ScenarioOutcome play(const std::vector<std::string>& keys, const Theme& theme = kGravoltaTheme) {
    Scenario scenario;
    scenario.theme = &theme;
    scenario.randomState = kNoon;
    scenario.keys = keys;
    return playScenario(scenario);
}

class Introduction : public ::testing::TestWithParam<const Theme*> {};

TEST_P(Introduction, ShowsTheTitleAndTheLinesUntilTheSpaceBar) {
    const Theme& theme = *GetParam();
    // None of these is a space, so the introduction must still be up after all three, with nothing
    // else drawn.
    const ScenarioOutcome outcome = play({"x", "\r", "J"}, theme);  // read and dropped
    const Frame& screen = outcome.screen;
    const std::string title(theme.text(Slot::intro_title));

    EXPECT_EQ(rowText(screen, 1), paddedRow(title, 31));
    // One run of colour 17, as long as the theme's own title, so the check holds for titles of
    // different length.
    EXPECT_EQ(cellColours(screen, 1, 31, static_cast<int>(title.size())),
              colourRuns({{"17", static_cast<int>(title.size())}}));
    const std::pair<int, Slot> lines[] = {{5, Slot::intro_line1},   {6, Slot::intro_line2},  {7, Slot::intro_line3},
                                          {9, Slot::intro_line4},   {10, Slot::intro_line5}, {11, Slot::intro_line6},
                                          {13, Slot::intro_closing}};
    for (const auto& [row, slot] : lines) {
        EXPECT_EQ(rowText(screen, row), paddedRow(theme.text(slot))) << row;
        EXPECT_EQ(cellColours(screen, row, 2, 1), "07") << row;
    }
    for (const int row : {2, 3, 4, 8, 12, 14, 24}) {
        EXPECT_EQ(rowText(screen, row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(rowText(screen, 25), paddedRow("Press SPACE to continue", 29));
    EXPECT_FALSE(screen.cursorVisible);
    EXPECT_EQ(outcome.game.location, 0);  // no game yet
}

// The parameter is an address, so the case name comes from comparing pointers, not titles.
INSTANTIATE_TEST_SUITE_P(Themes, Introduction, ::testing::Values(&kGravoltaTheme, &kKavelmirTheme),
                         [](const auto& param) { return param.param == &kGravoltaTheme ? "Gravolta" : "Kavelmir"; });

TEST(FirstDay, PanelShowsTheFirstInterestAndTheBoardTheDaysOffers) {
    const ScenarioOutcome outcome = play({" "});
    const Frame& screen = outcome.screen;
    EXPECT_EQ(rowText(screen, 1).substr(0, 13), "   12-01-1977");
    // From offset 65 on, the 15 cells left are columns 66 to 80, so stray text at the right edge
    // would fail too.
    EXPECT_EQ(rowText(screen, 1).substr(65), "Space    100   ");
    EXPECT_EQ(cellText(screen, 14, 10, 20), "Debt          $5,500");
    EXPECT_EQ(cellColours(screen, 14, 10, 20), colourRuns({{"47", 20}}));
    EXPECT_EQ(rowText(screen, 19), paddedRow("Hey dude, the prices of parts here are:", 2));
    EXPECT_EQ(rowText(screen, 20).substr(0, 26), "    A> Seat       $1,405  ");
    EXPECT_EQ(rowText(screen, 22).substr(56, 20), "I> Pads         $558");
    EXPECT_EQ(rowText(screen, 25), paddedRow("Will you B>uy, or J>et? ", 28));
    EXPECT_EQ(outcome.game.debt, 5500);
    // Nine items carry the letters A to I, which is why I> Pads above is the last entry.
    EXPECT_EQ(outcome.game.todaySet.size(), 9U);
}

TEST(Board, PurchaseThenSaleMoveMoneyGoodsAndHeat) {
    const ScenarioOutcome bought = play({" ", "b", "A", "1", "\r"});
    // Seat is letter A and item 1 here, at $1,405: 2000 - 1405 leaves 595, and one unit takes the
    // space from 100 to 99.
    EXPECT_EQ(bought.game.cash, 595);
    EXPECT_EQ(bought.game.holdings[1].count, 1);
    EXPECT_EQ(bought.game.freeSpace, 99);
    // Heat is checked by range, not by exact value: at most 1 after buying one unit, and 0 to 2
    // more after selling it.
    EXPECT_LE(bought.game.heat, 1);
    // S>ell is in the prompt only while goods are carried. The longer prompt starts at column 24,
    // the short one at 28.
    EXPECT_EQ(rowText(bought.screen, 25), paddedRow("Will you B>uy, S>ell, or J>et? ", 24));
    EXPECT_EQ(rowText(bought.screen, 1).substr(65), "Space     99   ");

    // This replays the purchase from the start, so `bought` is the state just before the sale.
    const ScenarioOutcome sold = play({" ", "b", "A", "1", "\r", "S", "A", "1", "\r"});
    // The sale is on the same day at the same price, so 595 + 1405 gives the 2000 back.
    EXPECT_EQ(sold.game.cash, 2000);
    EXPECT_EQ(sold.game.carried, 0);
    EXPECT_EQ(sold.game.holdings[1].count, 0);
    EXPECT_GE(sold.game.heat, bought.game.heat);
    EXPECT_LE(sold.game.heat, bought.game.heat + 2);
    EXPECT_EQ(rowText(sold.screen, 25), paddedRow("Will you B>uy, or J>et? ", 28));
}

TEST(Board, PurchaseBeyondTheCashBringsTheBoardBackUnchanged) {
    // The first B opens the purchase, the second picks item B. Shocks cost $25,005 against $2,000
    // in cash, hence "afford 0".
    const ScenarioOutcome asked = play({" ", "B", "B"});
    EXPECT_EQ(rowText(asked.screen, 24), paddedRow(" What do you wish to buy? Shocks"));
    EXPECT_EQ(rowText(asked.screen, 25), paddedRow(" You can afford 0.  How many do you buy? "));

    const ScenarioOutcome rejected = play({" ", "B", "B", "1", "\r"});
    EXPECT_EQ(rejected.game.cash, 2000);
    EXPECT_EQ(rejected.game.carried, 0);
    EXPECT_EQ(rejected.game.heat, 0);
    EXPECT_EQ(rowText(rejected.screen, 19), paddedRow("Hey dude, the prices of parts here are:", 2));
    EXPECT_EQ(rowText(rejected.screen, 25), paddedRow("Will you B>uy, or J>et? ", 28));
}

TEST(Board, EnterAtTheItemChoiceCancels) {
    const ScenarioOutcome outcome = play({" ", "B", "\r"});
    // Enter itself ends the choice: no quantity is asked for, and no key beyond the third is
    // needed.
    EXPECT_EQ(outcome.keysUsed, 3U);
    EXPECT_EQ(outcome.game.cash, 2000);
    EXPECT_EQ(rowText(outcome.screen, 25), paddedRow("Will you B>uy, or J>et? ", 28));
    EXPECT_TRUE(outcome.screen.cursorVisible);
}

TEST(Journey, ToTheSamePlaceGoesBackToTheSameDaysBoard) {
    const ScenarioOutcome before = play({" "});
    const ScenarioOutcome outcome = play({" ", "J", "1"});
    EXPECT_EQ(dateText(outcome.game), "12-01-1977");
    EXPECT_EQ(outcome.game.location, 1);
    // Place 1 is where the first day begins, so choosing it costs no time and no new market is
    // drawn; the whole screen must match, not just the prices.
    EXPECT_EQ(outcome.ticks, 0U);
    EXPECT_EQ(outcome.game.todaySet, before.game.todaySet);
    EXPECT_EQ(outcome.screen, before.screen);
}

TEST(Journey, ElsewhereTakesTwentyOneTicksAndStartsTheNextDayThere) {
    const ScenarioOutcome outcome = play({" ", "J", "3"});
    EXPECT_EQ(outcome.ticks, 21U);
    EXPECT_EQ(dateText(outcome.game), "12-02-1977");
    EXPECT_EQ(outcome.game.location, 3);
    // The name keeps its padding, 12 characters in all.
    EXPECT_EQ(outcome.game.currentLocationName, "Yamaha      ");
    // One more day adds a tenth to the first day's debt: 5500 + 550 = 6050.
    EXPECT_EQ(outcome.game.debt, 6050);
}

}  // namespace

}  // namespace kavelmir
