// Events that move goods and money: stash losses, the friend, the dogs, the
// find and the cash loss.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/random_events.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/holdings.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Plays the events that take or give goods and cash, and checks the holdings, the totals, the
// message and the number of random draws. Each test sets up a stash, searches for a random state
// whose draws lead to the wanted case, and plays the event from there with one SPACE for the
// pause. Some searches also note the drawn amounts, from which the expected result is then worked
// out. The conditions must repeat the event's draws in order, including those whose value has no
// effect.
const std::string kFriend = " You meet a friend!  ";

class GoodsEvent : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        for (Holding& holding : game.holdings.rows) {
            holding.name.clear();  // so that a gain is seen to name its holding
        }
    }
    // Plays the event from `start` up to and through its SPACE pause.
    void play(std::uint32_t start) {
        keys({" "});
        EXPECT_FALSE(playFrom(start, [this] { runRandomEvent(run); }));
        EXPECT_EQ(scripted::keysLeft(), 0U);
        EXPECT_EQ(screenRow(25), paddedRow("")) << "the pause prompt is gone";
    }
    // The carried total and the free space are kept beside the counts, so an event that changes
    // one without the others fails here. The sum of 100 holds only for a day on which no extra
    // space was bought.
    void expectCarriedInStep() const {
        int carried = 0;
        for (const Holding& holding : game.holdings.rows) {
            carried += holding.count;
        }
        EXPECT_EQ(game.carried, carried);
        EXPECT_EQ(game.freeSpace + game.carried, 100);
    }
};

TEST_F(GoodsEvent, StashLossTakesUpToTheDrawnUnits) {
    struct Case {
        int die, item;
        std::int16_t held;
        double scale;
        int drawn;
        std::int16_t left;
        std::string message;
    };
    // The loss is the smaller of the drawn and the held units: 5 held less 2 leaves 3, 2 held
    // against a draw of 4 leaves 0, and 10 less 4 leaves 6.
    const Case cases[] = {
        {1, 3, 5, 2, 2, 3, " Rusty Colfax swings by and smokes up a bunch of your hash! Cool"},
        {2, 12, 2, 4, 4, 0, " A hippy smokes some of your weed and you punch his fucking head! "},
        {2, 12, 10, 4, 4, 6, " A hippy smokes some of your weed and you punch his fucking head! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        game = encounterDay();
        hold(game, c.item, c.held);
        // The offset of 1 makes the draw run from 1 to scale, so these rows use the largest loss
        // each event can draw.
        const std::uint32_t start =
            stateWhere([this, &c] { return dieIn(c.die, c.die) && floorDraw(c.scale, 1) == c.drawn; });
        play(start);
        EXPECT_EQ(run.random.state, stateAfterDraws(start, 2));
        EXPECT_EQ(game.holdings[c.item].count, c.left);
        expectCarriedInStep();
        expectMessageRows({c.message, "", "", "", "", "", ""});
    }
}

// The dice function covers only the draws after the event die, while draws counts that die as
// well.
struct FriendCase {
    const char* name;
    std::int16_t item3, item12, other;        // units held of items 3, 12 and 5
    std::function<bool(RandomSource&)> dice;  // after the event die
    int draws;
    std::string line;
    std::int16_t item3After, item12After;
};
void PrintTo(const FriendCase& c, std::ostream* out) { *out << c.name; }

class Friend : public GoodsEvent, public ::testing::WithParamInterface<FriendCase> {};

// Item 5 serves only to fill the stash, so that the free space can be set; its count must come out
// unchanged.
TEST_P(Friend, TakesFromItem3FirstThenItem12ElseGives) {
    const FriendCase& c = GetParam();
    hold(game, 3, c.item3);
    hold(game, 12, c.item12);
    hold(game, 5, c.other);
    // The event die stands first because && evaluates from left to right, and dice must continue
    // from the draw after it.
    const std::uint32_t start = stateWhere([this, &c] { return dieIn(16, 16) && c.dice(run.random); });
    play(start);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, c.draws));
    expectMessageRows({c.line, "", "", "", "", "", ""});
    EXPECT_EQ(game.holdings[3].count, c.item3After);
    EXPECT_EQ(game.holdings[12].count, c.item12After);
    EXPECT_EQ(game.holdings[5].count, c.other);
    expectCarriedInStep();
}

// When the player holds item 3 or 12, the draws are the event die, the amount from 1 to 3 and the
// wording. When the friend gives, one more draw before the wording picks the item, which makes
// four. With no room, the amount is still drawn but nothing follows it, hence two.
INSTANTIATE_TEST_SUITE_P(
    RandomEvent, Friend,
    ::testing::Values(FriendCase{"BorrowsItem3AndNeverItem12", 5, 5, 0,
                                 [](RandomSource& r) { return floorDraw(r, 3, 1) == 3 && floorDraw(r, 3) == 1; }, 3,
                                 kFriend + "She borrows some hash from you.", 2, 5},
                      FriendCase{"IsGivenItem12CutToTheStash", 0, 2, 0,
                                 [](RandomSource& r) { return floorDraw(r, 3, 1) == 3 && floorDraw(r, 3) != 1; }, 3,
                                 kFriend + "You give him some weed.", 0, 0},
                      FriendCase{"IsGivenItem12ByHer", 0, 9, 0,
                                 [](RandomSource& r) { return floorDraw(r, 3, 1) == 1 && floorDraw(r, 3) == 1; }, 3,
                                 kFriend + "You give her some weed.", 0, 8},
                      FriendCase{"LaysItem3CutToTheFreeSpace", 0, 0, 98,
                                 [](RandomSource& r) {
                                     // With 98 units held there is room for 2, so the drawn 3 is
                                     // cut to 2. The middle draw of 1 picks item 3.
                                     return floorDraw(r, 3, 1) == 3 && floorDraw(r, 2) == 1 && floorDraw(r, 3) != 1;
                                 },
                                 4, kFriend + "He lays some hashish on you.", 2, 0},
                      FriendCase{"LaysItem12", 0, 0, 0,
                                 [](RandomSource& r) {
                                     // Any middle draw but 1 picks item 12, and the amount of 2
                                     // fits as drawn.
                                     return floorDraw(r, 3, 1) == 2 && floorDraw(r, 2) != 1 && floorDraw(r, 3) == 1;
                                 },
                                 4, kFriend + "She lays some weed on you.", 0, 2},
                      FriendCase{"GreetingAloneWithoutRoom", 0, 0, 100, [](RandomSource&) { return true; }, 2, kFriend,
                                 0, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(GoodsEvent, FriendsGiftNamesTheHolding) {
    const std::uint32_t start =
        stateWhere([this] { return dieIn(16, 16) && floorDraw(3, 1) >= 1 && floorDraw(2) == 1; });
    play(start);
    EXPECT_EQ(game.holdings[3].name, "Hashish  ");
}

TEST_F(GoodsEvent, DogsWalkStopsEarly) {
    hold(game, 2, 9);
    hold(game, 5, 2);  // fewer than 3: nothing to lose, but still a stop draw
    hold(game, 7, 30);
    int blocks = 0;
    int lost = 0;
    // blocks and lost are captured by reference, so after the search they hold the draws of the
    // accepted state, and the expected count and message are built from them.
    const std::uint32_t start = stateWhere([&] {
        if (!dieIn(17, 17)) {
            return false;
        }
        blocks = floorDraw(5, 1);
        // A third of the 9 units is 3, so the rounded draw gives 0 to 3. A loss of 0 is turned
        // down because the second message row appears only when something was lost.
        lost = roundDraw(9 / 3);
        if (lost == 0 || floorDraw(3) == 1) {
            return false;
        }
        (void)roundDraw(2 / 3);
        return floorDraw(3) == 1;  // the dogs give up before item 7
    });
    play(start);
    // The event die and the blocks make two draws, and items 2 and 5 take a loss draw and a stop
    // draw each, which gives six.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 6));
    EXPECT_EQ(game.holdings[2].count, 9 - lost);
    EXPECT_EQ(game.holdings[5].count, 2);
    EXPECT_EQ(game.holdings[7].count, 30);
    expectCarriedInStep();
    const std::string blocksText = blocks == 1 ? " block!" : " blocks!";
    expectMessageRows({" Police dogs chase you for " + std::to_string(blocks) + blocksText,
                       " You did up some drugs! I'm so fucked up man!", "", "", "", "", ""});
}

TEST_F(GoodsEvent, DogsWalkEveryItemForOneBlock) {
    struct Case {
        bool loseSome;
        int draws;
    };
    // Both cases take six draws: the die, the blocks, and two for each of the two items held. Only
    // the outcome of item 12's loss draw differs.
    for (const Case c : {Case{false, 6}, Case{true, 6}}) {
        SCOPED_TRACE(c.loseSome);
        game = encounterDay();
        hold(game, 1, 6);
        hold(game, 12, 3);
        const std::uint32_t start = stateWhere([this, &c] {
            if (!dieIn(17, 17) || floorDraw(5, 1) != 1) {
                return false;
            }
            // Item 1 must lose nothing, so that the message depends on item 12 alone, and its stop
            // draw must not be 1, or the walk would never reach item 12.
            if (roundDraw(6 / 3) != 0 || floorDraw(3) == 1) {
                return false;
            }
            const bool lose = roundDraw(3 / 3) == 1;
            (void)floorDraw(3);  // the last item's stop draw is taken all the same
            return lose == c.loseSome;
        });
        play(start);
        EXPECT_EQ(run.random.state, stateAfterDraws(start, c.draws));
        EXPECT_EQ(game.holdings[1].count, 6);
        EXPECT_EQ(game.holdings[12].count, c.loseSome ? 2 : 3);
        expectCarriedInStep();
        expectMessageRows({" Police dogs chase you for 1 block!",
                           c.loseSome ? " You did up some drugs! I'm so fucked up man!" : "", "", "", "", "", ""});
    }
}

TEST_F(GoodsEvent, FindIsCutToTheFreeSpace) {
    struct Case {
        std::int16_t otherHeld;
        int drawnUnits;
        std::string unitsText;
        std::int16_t gained;
    };
    // The find is cut to the free space: 98 units held leave room for 2 of the 7 drawn. The other
    // rows fit whole and cover the singular and the largest draw.
    for (const Case& c : {Case{98, 7, " 2 units", 2}, Case{0, 1, " 1 unit", 1}, Case{0, 10, " 10 units", 10}}) {
        SCOPED_TRACE(c.drawnUnits);
        game = encounterDay();
        hold(game, 8, c.otherHeld);
        // The fresh day replaces the game that SetUp prepared, so the name has to be cleared again
        // for the check below to mean anything.
        game.holdings[7].name.clear();
        const std::uint32_t start = stateWhere(
            [this, &c] { return dieIn(18, 18) && floorDraw(10, 1) == c.drawnUnits && floorDraw(12, 1) == 7; });
        play(start);
        EXPECT_EQ(run.random.state, stateAfterDraws(start, 3));
        EXPECT_EQ(game.holdings[7].count, c.gained);
        EXPECT_EQ(game.holdings[7].name, "Opium    ");
        expectCarriedInStep();
        expectMessageRows(
            {" You find" + c.unitsText + " of Opium on the couch at Hank's house", "", "", "", "", "", ""});
    }
}

TEST_F(GoodsEvent, CashLossTakesLessThanHalf) {
    std::int32_t loss = 0;
    const std::uint32_t start = stateWhere([this, &loss] {
        if (!dieIn(19, 19)) {
            return false;
        }
        // The scale is half of the 2,000 in cash, so the loss is at most 999. A draw of 0 is
        // skipped because the event then passes in silence.
        loss = floorDraw(1000);
        return loss > 0;
    });
    play(start);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 2));
    EXPECT_EQ(game.cash, 2000 - loss);
    expectMessageRows({" You were mugged in the Magnet!", "", "", "", "", "", ""});
    // The panel was drawn before the money went.
    EXPECT_EQ(cellText(6, 15, 15), "         $2,000");
}

}  // namespace

}  // namespace kavelmir
