// The status panel and the price board drawn from hand-made game states.

#include <gtest/gtest.h>

#include <string>

#include "engine/screens/status_panel.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

using Panel = GameTest;

// The limit is strict: 49 gives the red bar, 50 the normal colours. The second call draws over the
// first, so it also shows that the red is taken away again.
TEST_F(Panel, HealthBelowFiftyTurnsItsBarRed) {
    game.health = 49;
    showStatusPanel(run);
    EXPECT_EQ(cellText(10, 10, 20), "Health            49");
    EXPECT_EQ(cellColours(10, 10, 20), colourRuns({{"47", 20}}));

    game.health = 50;
    showStatusPanel(run);
    EXPECT_EQ(cellColours(10, 10, 20), colourRuns({{"71", 20}}));
}

// With no debt, columns 3 to 39 of the row stay blank in the panel's ordinary colour. The smallest
// debt, 1, is enough to bring the line and its bar.
TEST_F(Panel, DebtLineOnlyWhileSomethingIsOwed) {
    game.debt = 0;
    showStatusPanel(run);
    EXPECT_EQ(cellText(14, 3, 37), std::string(37, ' '));
    EXPECT_EQ(cellColours(14, 10, 1), "71");

    game.debt = 1;
    showStatusPanel(run);
    EXPECT_EQ(cellText(14, 10, 20), "Debt              $1");
    EXPECT_EQ(cellColours(14, 10, 20), colourRuns({{"47", 20}}));
}

// The entries are set out of order, yet the rows follow their index: 2 comes before 7. Index 4 has
// a name but a count of zero, so it takes no row and leaves no gap.
TEST_F(Panel, HoldingsFillTheRightHalfWithoutGaps) {
    game.holdings[7] = Holding{"Grips    ", 12};
    game.holdings[2] = Holding{"Shocks   ", 3};
    game.holdings[4] = Holding{"Tires    ", 0};
    showStatusPanel(run);
    EXPECT_EQ(cellText(5, 48, 24), "Shocks                 3");
    EXPECT_EQ(cellText(6, 48, 24), "Grips                 12");
    EXPECT_EQ(cellText(7, 48, 24), std::string(24, ' '));
}

// The fields checked start in column 15 and are 15 wide, so their last digit stands in column 29.
// A negative amount has its sign before the dollar sign, and an empty gun list counts as 0, not as
// a blank.
TEST_F(Panel, FiguresEndAtColumnTwentyNine) {
    game.cash = 1234567;
    game.bank = -5;
    game.guns.clear();
    showStatusPanel(run);
    EXPECT_EQ(cellText(6, 15, 15), "     $1,234,567");
    EXPECT_EQ(cellText(8, 27, 3), "  0");
    EXPECT_EQ(cellText(12, 15, 15), "            -$5");
    // Only the day and month are fixed here. The year is taken from dateText, so the test holds
    // for whatever year the fixture's game has.
    EXPECT_EQ(cellText(1, 4, 10), "12-01-" + dateText(game).substr(6));
    EXPECT_EQ(cellText(1, 66, 12), "Space    100");
    EXPECT_EQ(cellColours(1, 66, 12), colourRuns({{"17", 12}}));
}

// The middle segment is 15 columns wide, from 33 to 47, with a border character on either side.
TEST_F(Panel, LocationNameIsCentredByItsFullLength) {
    game.currentLocationName = "Fifteen chars..";
    showStatusPanel(run);
    // The literal is split because a hex escape takes in every hex digit after it, and the F of
    // "Fifteen" would be read as one.
    EXPECT_EQ(cellText(3, 32, 17),
              "\xBA"
              "Fifteen chars.."
              "\xBA");  // fills the middle segment exactly
    EXPECT_EQ(cellColours(3, 33, 1), "f1");

    // Twelve characters in 15 columns leave one blank in front, so the name starts in column 34.
    // Centred without its trailing blanks it would start about three columns further right.
    game.currentLocationName = "Yamaha      ";  // 12 characters, 6 of them blanks
    showStatusPanel(run);
    EXPECT_EQ(cellText(3, 34, 6), "Yamaha");
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), 1);
}

// The cursor ends directly below the heading, with no row kept for offers.
TEST_F(Panel, BoardWithNothingOfferedShowsOnlyTheHeading) {
    offer({});
    showPriceBoard(run);
    EXPECT_EQ(cellText(19, 2, 39), "Hey dude, the prices of parts here are:");
    EXPECT_EQ(cellText(20, 1, 80), std::string(80, ' '));
    EXPECT_EQ(cursorRow(), 20);
    EXPECT_EQ(cursorColumn(), 1);
}

// Letters follow the position on the board, not the item number: item 4 is third and gets C.
// Columns start at 5, 31 and 57, so the seventh offer, G, begins the third row at column 5.
TEST_F(Panel, BoardLettersSevenOffersInThreeColumns) {
    offer({{1, 1000}, {2, 135000}, {4, 5000}, {6, 1500}, {8, 1000}, {11, 70}, {12, 1}});
    showPriceBoard(run);
    EXPECT_EQ(cellText(20, 5, 20), "A> Seat       $1,000");
    EXPECT_EQ(cellText(20, 31, 20), "B> Shocks   $135,000");
    EXPECT_EQ(cellText(20, 57, 20), "C> Tires      $5,000");
    EXPECT_EQ(cellText(21, 5, 20), "D> Gas        $1,500");
    EXPECT_EQ(cellText(22, 5, 20), "G> Pads           $1");
    EXPECT_EQ(cellText(22, 25, 56), std::string(56, ' '));
    EXPECT_EQ(cellColours(22, 5, 20), colourRuns({{"07", 20}}));
    // The cursor stays right behind the last offer, 5 + 20 = 25, and does not move to a new row.
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 25);
}

}  // namespace

}  // namespace kavelmir
