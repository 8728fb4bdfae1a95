// Trading on the price board: the question, buying and selling, the tests a
// deal has to pass and the heat it adds.

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/trading.hpp"
#include "support/game_fixture.hpp"
#include "support/holdings.hpp"
#include "support/random_search.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// The explicit length keeps the leading zero byte, which would otherwise end the string.
const std::string kUp("\0H", 2);

// The tests share a board of three offers: A is item 1 at 1,405, B is item 3 at 485 and C is item
// 5 at 55. Letters belong to places on the board, while holdings are indexed by item number, so a
// test that calls offer again changes what a letter means.
class Trading : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        offer({{1, 1405}, {3, 485}, {5, 55}});
    }

    // One action as the main loop runs it: the board, then the trade menu.
    void trade(const std::vector<std::string>& typed) {
        // A key list may stop in the middle of a question. The run then ends there, and the screen
        // can be examined as the player would see it while being asked.
        keys(typed);
        // Without this, a trade that runs out of keys would still show the result of the one
        // before.
        journey.reset();
        untilKeysRunOut([&] {
            showPriceBoard(run);
            journey = tradeMenu(run);
        });
    }

    // The last trade ended the day with a journey elsewhere.
    [[nodiscard]] bool travelled() const { return journey == Journey::travelled; }

    // Empty when the keys ran out before the menu returned. An empty optional equals no value, so
    // travelled() is then false.
    std::optional<Journey> journey;

    // Sets a state whose next draw is at least 0.95, so that a deal adds the
    // most heat its size allows.
    void nextDrawHigh() {
        // The search tries its condition on the game's own random source and so moves it. The
        // state found has to be put back afterwards, or the high draw would already be used up.
        const auto state = findRandomState(run.random, [this] { return rnd(run.random) >= 0.95F; });
        // A failed assertion leaves this helper before the empty optional is read, but it does not
        // by itself end the calling test.
        ASSERT_TRUE(state.has_value());
        setRandomState(run.random, *state);
    }
};

// The column is half of what the text leaves free of the 80, rounded down. The longest question
// has 31 characters with its final blank: (80 - 31) / 2 gives 24.
struct QuestionCase {
    std::int32_t cash;
    std::int16_t freeSpace;
    std::int16_t carried;
    const char* text;
    int column;
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << "cash " << c.cash << " space " << c.freeSpace << " carried " << c.carried;
}

class TradeQuestionText : public Trading, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(TradeQuestionText, OffersWhatThePlayerCanDoCentredOnTheBottomRow) {
    game.cash = GetParam().cash;
    game.freeSpace = GetParam().freeSpace;
    game.carried = GetParam().carried;
    // With no keys at all, the run stops at the trade question itself.
    trade({});
    const std::string text = GetParam().text;
    EXPECT_EQ(screenRow(25), paddedRow(text, GetParam().column));
    EXPECT_EQ(cellColours(25, GetParam().column, 1), "57");
    EXPECT_TRUE(screenFrame().cursorVisible);
    // The final blank of the text counts, so the answer's place is one column clear of the
    // question mark: 24 + 31 = 55 for the longest form.
    EXPECT_EQ(cursorColumn(), GetParam().column + static_cast<int>(text.size()));
}

// Buying needs both cash and free space, and either one missing removes it. Selling needs
// something carried. The journey is offered in every case, even with negative cash and no space,
// so the question always has an answer.
INSTANTIATE_TEST_SUITE_P(Offers, TradeQuestionText,
                         ::testing::Values(QuestionCase{2000, 100, 5, "Will you B>uy, S>ell, or J>et? ", 24},
                                           QuestionCase{2000, 100, 0, "Will you B>uy, or J>et? ", 28},
                                           QuestionCase{0, 100, 5, "Will you S>ell, or J>et? ", 27},
                                           QuestionCase{2000, 0, 5, "Will you S>ell, or J>et? ", 27},
                                           QuestionCase{0, 100, 0, "Will you J>et? ", 32},
                                           QuestionCase{-40, 0, 0, "Will you J>et? ", 32}));

TEST_F(Trading, KeysNotOfferedAreIgnored) {
    game.cash = 0;
    trade({"B", "S", "\r", "x", kUp});
    EXPECT_EQ(screenRow(25), paddedRow("Will you J>et? ", 32));
    EXPECT_FALSE(travelled());
}

// The first pass stops at the amount question to look at the screen, the second completes the
// deal. At the item question D has no offer, and the digit, Esc and the arrow are ignored as well,
// so "a" is the first key to count.
TEST_F(Trading, PurchaseAsksForTheItemAndTheAmountAndMovesMoneyAndGoods) {
    game.heat = 3;
    const GameState start = game;
    trade({"b", "D", "1", "\x1b", kUp, "a"});
    EXPECT_EQ(screenRow(24), paddedRow(" What do you wish to buy? Seat"));
    EXPECT_EQ(screenRow(25), paddedRow(" You can afford 1.  How many do you buy? "));
    EXPECT_EQ(cellColours(24, 1, 1), "57");
    // The question takes 26 columns, so the item name starts in column 27, in a different colour.
    EXPECT_EQ(cellColours(24, 27, 1), "07");  // the item name
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_FALSE(travelled());

    // The second pass starts from the saved state, so its sums do not depend on the unfinished
    // one.
    game = start;
    trade({"b", "a", "1", "\r"});
    EXPECT_EQ(game.cash, 2000 - 1405);
    EXPECT_EQ(game.holdings[1].name, "Seat     ");
    EXPECT_EQ(game.holdings[1].count, 1);
    EXPECT_EQ(game.freeSpace, 99);
    EXPECT_EQ(game.carried, 1);
    // How much heat one unit adds is drawn: nothing or 1. From 3 it may therefore end at 3 or 4.
    EXPECT_GE(game.heat, 3);
    EXPECT_LE(game.heat, 4);
    EXPECT_FALSE(screenFrame().cursorVisible);
}

// 2,000 / 485 allows 4 units for 1,940 and leaves 60. The purchase also writes the item's name, so
// an old one in that entry cannot survive.
TEST_F(Trading, PurchaseOfAllTheCashCoversLeavesTheRemainder) {
    game.holdings[3].name = "stale    ";  // a name left from an earlier game
    trade({"B", "B", "4", "\r"});
    EXPECT_EQ(game.cash, 2000 - 4 * 485);
    EXPECT_EQ(game.holdings[3].count, 4);
    EXPECT_EQ(game.holdings[3].name, "Helmets  ");
}

// 100 units at 55 cost 5,500, so plenty of cash remains. The buy choice goes away for want of
// space alone.
TEST_F(Trading, PurchaseOfAllTheFreeSpaceTakesAwayTheBuyOffer) {
    game.cash = 100000;
    trade({"B", "C", "1", "0", "0", "\r"});
    EXPECT_EQ(game.freeSpace, 0);
    trade({});  // the next question
    EXPECT_EQ(screenRow(25), paddedRow("Will you S>ell, or J>et? ", 27));
}

// The amount question is asked even when the answer can only be 0. Typing 1 against that limit
// then changes nothing.
TEST_F(Trading, PriceAboveTheCashAffordsNothing) {
    game.cash = 1000;
    trade({"B", "A"});
    EXPECT_EQ(screenRow(25), paddedRow(" You can afford 0.  How many do you buy? "));
    game.cash = 1000;
    trade({"B", "A", "1", "\r"});
    EXPECT_EQ(game.cash, 1000);
    EXPECT_EQ(game.carried, 0);
}

// The price is that of the single offer on the board, and the keys are those typed after B and A
// have led to the amount question.
struct Rejected {
    const char* why;
    std::int32_t price;
    std::vector<std::string> amountKeys;
};

void PrintTo(const Rejected& c, std::ostream* out) { *out << c.why; }

class RejectedPurchase : public Trading, public ::testing::WithParamInterface<Rejected> {};

TEST_P(RejectedPurchase, ChangesNothingAndTakesNoDraw) {
    game.cash = 5000;
    offer({{2, GetParam().price}});
    const GameState before = game;
    // Every draw moves the state, so an unchanged state proves that a refused deal took none. A
    // draw here would alter all later random events of the game.
    const std::uint32_t state = run.random.state;
    std::vector<std::string> typed = {"B", "A"};
    typed.insert(typed.end(), GetParam().amountKeys.begin(), GetParam().amountKeys.end());
    trade(typed);
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(game.cash, before.cash) << GetParam().why;
    EXPECT_EQ(game.freeSpace, before.freeSpace);
    EXPECT_EQ(game.carried, 0);
    EXPECT_EQ(game.holdings[2].count, 0);
    EXPECT_EQ(game.heat, 0);
    EXPECT_EQ(run.random.state, state);
    // A hidden cursor shows that the refusal ended the purchase and did not ask for the amount
    // again.
    EXPECT_FALSE(screenFrame().cursorVisible);
}

// Each limit is broken alone, against 5,000 cash and 100 free places. 100 units at 51 cost 5,100
// but would fit, while 101 units at 1 are cheap but do not. The 9 before Esc would have been a
// valid amount, so it is Esc that cancels.
INSTANTIATE_TEST_SUITE_P(Amounts, RejectedPurchase,
                         ::testing::Values(Rejected{"nothing typed", 50, {"\r"}}, Rejected{"zero", 50, {"0", "\r"}},
                                           Rejected{"Esc after digits", 50, {"9", "\x1b"}},
                                           Rejected{"more than the cash pays for", 51, {"1", "0", "0", "\r"}},
                                           Rejected{"more than the free space", 1, {"1", "0", "1", "\r"}},
                                           // 999,999,999 x 135,000 is far beyond 32 bits: rejected, without overflow
                                           Rejected{"a huge amount at a surged price",
                                                    135000,
                                                    {"9", "9", "9", "9", "9", "9", "9", "9", "9", "\r"}}));

// Row 25 is blank because the trade question has been cleared and the amount question never came.
TEST_F(Trading, EnterCancelsTheItemChoice) {
    trade({"B", "\r"});
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(screenRow(24), paddedRow(" What do you wish to buy? "));
    EXPECT_EQ(screenRow(25), std::string(80, ' '));
    EXPECT_EQ(game.cash, 2000);
    EXPECT_FALSE(travelled());
    EXPECT_FALSE(screenFrame().cursorVisible);
}

// 20 units at 485 bring 9,700. The entry keeps its name at a count of zero, and the places return
// to the free space. With nothing carried, the next question no longer offers a sale.
TEST_F(Trading, SaleAsksHowManyAndPaysThePriceOfTheDay) {
    hold(game, 3, 20);
    const GameState start = game;
    trade({"S", "b"});
    EXPECT_EQ(screenRow(24), paddedRow(" What do you wish to sell? Helmets"));
    EXPECT_EQ(screenRow(25), paddedRow(" You have 20.  How many do you sell? "));
    game = start;
    trade({"S", "b", "2", "0", "\r"});
    EXPECT_EQ(game.cash, 2000 + 20 * 485);
    EXPECT_EQ(game.holdings[3].count, 0);
    EXPECT_EQ(game.holdings[3].name, "Helmets  ");
    EXPECT_EQ(game.freeSpace, 100);
    EXPECT_EQ(game.carried, 0);
    trade({});
    EXPECT_EQ(screenRow(25), paddedRow("Will you B>uy, or J>et? ", 28));
}

// The five units of item 2 make selling possible at all, but that item has no letter today. C is
// on the board with none held, D is beyond the board and A is not held, so only Enter gets out.
TEST_F(Trading, OnlyHeldItemsOnTodaysBoardCanBeSold) {
    hold(game, 2, 5);  // held, not on the board
    hold(game, 5, 0);  // on the board, none held
    trade({"S", "C", "D", "A", "\r"});
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_EQ(screenRow(24), paddedRow(" What do you wish to sell? "));
    EXPECT_EQ(game.holdings[2].count, 5);
    EXPECT_EQ(game.cash, 2000);
}

// The sale is refused as a whole; it is not cut down to the three units held.
TEST_F(Trading, SaleOfMoreThanTheHoldingIsIgnored) {
    hold(game, 1, 3);
    trade({"S", "A", "4", "\r"});
    EXPECT_EQ(game.holdings[1].count, 3);
    EXPECT_EQ(game.cash, 2000);
}

// Three units bring 4,215 where only 100 still fit below the limit. Cash stops at the largest
// value without wrapping round, and the goods are gone even though part of their price is lost.
TEST_F(Trading, SaleProceedsStopAtTheLimitOfCash) {
    hold(game, 1, 3);
    game.cash = std::numeric_limits<std::int32_t>::max() - 100;
    trade({"S", "A", "3", "\r"});
    EXPECT_EQ(game.cash, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(game.holdings[1].count, 0);
}

struct HeatCase {
    bool buying;
    int units;
    int mostAdded;
};

void PrintTo(const HeatCase& c, std::ostream* out) { *out << (c.buying ? "buying " : "selling ") << c.units; }

class HeatOfADeal : public Trading, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HeatOfADeal, GrowsWithTheSizeOfTheDeal) {
    game.cash = 1000000;
    // At 10 each, the largest deal of 100 units costs 1,000, so neither cash nor space limits the
    // sizes tested.
    offer({{5, 10}});
    if (!GetParam().buying) {
        hold(game, 5, 100);
    }
    // This comes last before the trade, since a draw in between would use up the high value.
    nextDrawHigh();
    std::vector<std::string> typed = {GetParam().buying ? "B" : "S", "A"};
    // Amounts are typed as one key per digit, so 100 becomes three keys.
    for (const char digit : std::to_string(GetParam().units)) {
        typed.emplace_back(1, digit);
    }
    typed.emplace_back("\r");
    trade(typed);
    EXPECT_EQ(game.heat, GetParam().mostAdded);
    // The range is one more than the most heat, as zero is among the results. With a range of 10,
    // a draw of 0.95 gives 9.5, which counts as 9.
    EXPECT_EQ(heatRange(GetParam().buying, GetParam().units), GetParam().mostAdded + 1);
}

// The pairs 35 and 36, 60 and 61 stand on both sides of the steps. Up to 35 units a sale can add 2
// where a purchase adds 1; at 36 and 61 both add the same.
INSTANTIATE_TEST_SUITE_P(Sizes, HeatOfADeal,
                         ::testing::Values(HeatCase{true, 1, 1}, HeatCase{true, 35, 1}, HeatCase{true, 36, 4},
                                           HeatCase{true, 60, 4}, HeatCase{true, 61, 9}, HeatCase{true, 100, 9},
                                           HeatCase{false, 35, 2}, HeatCase{false, 36, 4}, HeatCase{false, 61, 9}));

// 61 units with a high draw add 9, but only 1 is left below the 16-bit limit, so the heat must
// stop at 32,767 and not turn negative.
TEST_F(Trading, HeatStopsAtItsLimitHoweverManyDeals) {
    game.heat = std::numeric_limits<std::int16_t>::max() - 1;
    game.cash = 100000;
    nextDrawHigh();
    trade({"B", "C", "6", "1", "\r"});
    EXPECT_EQ(game.heat, std::numeric_limits<std::int16_t>::max());
}

}  // namespace

}  // namespace kavelmir
