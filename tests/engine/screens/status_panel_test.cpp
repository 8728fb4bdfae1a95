// The status panel and the price board drawn from hand-made game states.

#include <gtest/gtest.h>

#include <string>

#include "engine/screens/status_panel.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

class Panel : public GameTest {
protected:
    // The characters of columns first..last of a row, as stored (code page 437).
    static std::string cells(int row, int first, int last) {
        std::string out;
        for (int column = first; column <= last; ++column) {
            out += static_cast<char>(cell(row, column).ch);
        }
        return out;
    }
    // The colour codes of columns first..last, blank-separated.
    static std::string colours(int row, int first, int last) {
        const std::string all = rowColours(screenFrame(), row);
        return all.substr(3 * static_cast<std::size_t>(first - 1), 3 * static_cast<std::size_t>(last - first + 1) - 1);
    }
    static std::string repeated(const std::string& code, int count) {
        std::string out = code;
        for (int i = 1; i < count; ++i) {
            out += " " + code;
        }
        return out;
    }
};

TEST_F(Panel, HealthBelowFiftyTurnsItsBarRed) {
    game.health = 49;
    showStatusPanel(game);
    EXPECT_EQ(cells(10, 10, 29), "Health            49");
    EXPECT_EQ(colours(10, 10, 29), repeated("47", 20));

    game.health = 50;
    showStatusPanel(game);
    EXPECT_EQ(colours(10, 10, 29), repeated("71", 20));
}

TEST_F(Panel, DebtLineOnlyWhileSomethingIsOwed) {
    game.debt = 0;
    showStatusPanel(game);
    EXPECT_EQ(cells(14, 3, 39), std::string(37, ' '));
    EXPECT_EQ(colours(14, 10, 10), "71");

    game.debt = 1;
    showStatusPanel(game);
    EXPECT_EQ(cells(14, 10, 29), "Debt              $1");
    EXPECT_EQ(colours(14, 10, 29), repeated("47", 20));
}

TEST_F(Panel, HoldingsFillTheRightHalfWithoutGaps) {
    game.holdings[7] = Holding{"Grips    ", 12};
    game.holdings[2] = Holding{"Shocks   ", 3};
    game.holdings[4] = Holding{"Tires    ", 0};
    showStatusPanel(game);
    EXPECT_EQ(cells(5, 48, 71), "Shocks                 3");
    EXPECT_EQ(cells(6, 48, 71), "Grips                 12");
    EXPECT_EQ(cells(7, 48, 71), std::string(24, ' '));
}

TEST_F(Panel, FiguresEndAtColumnTwentyNine) {
    game.cash = 1234567;
    game.bank = -5;
    game.guns.clear();
    showStatusPanel(game);
    EXPECT_EQ(cells(6, 15, 29), "     $1,234,567");
    EXPECT_EQ(cells(8, 27, 29), "  0");
    EXPECT_EQ(cells(12, 15, 29), "            -$5");
    EXPECT_EQ(cells(1, 4, 13), "12-01-" + dateText(game).substr(6));
    EXPECT_EQ(cells(1, 66, 77), "Space    100");
    EXPECT_EQ(colours(1, 66, 77), repeated("17", 12));
}

TEST_F(Panel, LocationNameIsCentredByItsFullLength) {
    game.currentLocationName = "Fifteen chars..";
    showStatusPanel(game);
    EXPECT_EQ(cells(3, 32, 48),
              "\xBA"
              "Fifteen chars.."
              "\xBA");  // fills the middle segment exactly
    EXPECT_EQ(colours(3, 33, 33), "f1");

    game.currentLocationName = "Yamaha      ";  // 12 characters, 6 of them blanks
    showStatusPanel(game);
    EXPECT_EQ(cells(3, 34, 39), "Yamaha");
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(Panel, BoardWithNothingOfferedShowsOnlyTheHeading) {
    offer({});
    showPriceBoard(game);
    EXPECT_EQ(cells(19, 2, 40), "Hey dude, the prices of parts here are:");
    EXPECT_EQ(cells(20, 1, 80), std::string(80, ' '));
    EXPECT_EQ(cursorRow(), 20);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(Panel, BoardLettersSevenOffersInThreeColumns) {
    offer({{1, 1000}, {2, 135000}, {4, 5000}, {6, 1500}, {8, 1000}, {11, 70}, {12, 1}});
    showPriceBoard(game);
    EXPECT_EQ(cells(20, 5, 24), "A> Seat       $1,000");
    EXPECT_EQ(cells(20, 31, 50), "B> Shocks   $135,000");
    EXPECT_EQ(cells(20, 57, 76), "C> Tires      $5,000");
    EXPECT_EQ(cells(21, 5, 24), "D> Gas        $1,500");
    EXPECT_EQ(cells(22, 5, 24), "G> Pads           $1");
    EXPECT_EQ(cells(22, 25, 80), std::string(56, ' '));
    EXPECT_EQ(colours(22, 5, 24), repeated("07", 20));
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 25);
}

}  // namespace

}  // namespace kavelmir
