// The event die: the quiet values, the events whose conditions fail, the
// offers and the dare.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/scripted/controls.hpp"
#include "engine/random_events.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/gun_letters.hpp"
#include "support/holdings.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Plays the event die through its quiet outcomes, its purchase offers and the dare, checking the
// screen, the game, the random draws and whether the game goes on. Each test finds a random state
// that leads to its case, queues exactly the answers the event should ask for, and plays from
// there. Unused keys and unexpected questions both fail, so the list of answers also proves how
// many pauses there are. The searches copy the event's order of draws, and the final random state
// confirms their number.
class RandomEvent : public EncounterTest {
protected:
    // Plays the event from `start` with `answers` queued; all of them must be used.
    // The event's outcome; the test fails when it asks for more keys.
    Outcome play(std::uint32_t start, const std::vector<std::string>& answers) {
        keys(answers);
        // The outcome is passed out through the capture because playFrom itself returns whether
        // the keys ran out. If they do, the starting value goesOn is what the caller gets.
        Outcome outcome = Outcome::goesOn;
        EXPECT_FALSE(playFrom(start, [&] { outcome = runRandomEvent(run); })) << "asked for more keys than expected";
        EXPECT_EQ(scripted::keysLeft(), 0U);
        return outcome;
    }
};

// The draws field includes the event die: 1 where the condition is checked straight away, 2 where
// a price or loss is drawn first.
struct SilentCase {
    const char* name;
    std::function<void(GameState&)> setUp;
    std::function<bool(RandomSource&)> dice;
    int draws;
};
void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class SilentEvent : public RandomEvent, public ::testing::WithParamInterface<SilentCase> {};

// Nothing is drawn on the screen, though random numbers are still taken. The text printed
// beforehand makes a cleared or repainted screen show up in the comparison of frames.
TEST_P(SilentEvent, DrawsNothingAndChangesNothing) {
    const SilentCase& c = GetParam();
    c.setUp(game);
    locate(7, 7);
    printText("the screen as it was");
    const Frame before = screenFrame();
    const std::string stateBefore = describeState(game);
    const std::uint32_t start = stateWhere([&] { return c.dice(run.random); });

    // The empty list of answers means that even a bare pause would fail the test.
    play(start, {});
    EXPECT_TRUE(screenFrame() == before);
    EXPECT_EQ(describeState(game), stateBefore);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, c.draws));
}

const auto kNoSetUp = [](GameState&) {};

// A weapon offer draws its price, 375 to 499, before it looks at the weapons, space or cash, so
// its refusals take two draws. A weapon needs 4 units of space, and 97 held leave 3. A space offer
// costs 200 to 320, so 250 in cash can fall short. With one dollar the loss always rounds down to
// 0, so that case needs no condition on its second draw.
INSTANTIATE_TEST_SUITE_P(
    RandomEvent, SilentEvent,
    ::testing::Values(SilentCase{"Die0", kNoSetUp, [](RandomSource& r) { return dieIn(r, 0, 0); }, 1},
                      SilentCase{"Die7", kNoSetUp, [](RandomSource& r) { return dieIn(r, 7, 7); }, 1},
                      SilentCase{"StashLossWithoutItem3", [](GameState& g) { hold(g, 12, 5); },
                                 [](RandomSource& r) { return dieIn(r, 1, 1); }, 1},
                      SilentCase{"StashLossWithoutItem12", [](GameState& g) { hold(g, 3, 5); },
                                 [](RandomSource& r) { return dieIn(r, 2, 2); }, 1},
                      SilentCase{"WeaponOfferWithFourWeapons", [](GameState& g) { g.guns = gunsFrom("S3RB"); },
                                 [](RandomSource& r) { return dieIn(r, 3, 3); }, 2},
                      SilentCase{"WeaponOfferWithThreeFreeSpace", [](GameState& g) { hold(g, 4, 97); },
                                 [](RandomSource& r) { return dieIn(r, 6, 6); }, 2},
                      SilentCase{"WeaponOfferAboveTheCash", [](GameState& g) { g.cash = 450; },
                                 [](RandomSource& r) { return dieIn(r, 4, 4) && floorDraw(r, 125, 375) > 450; }, 2},
                      SilentCase{"SpaceOfferAboveTheCash", [](GameState& g) { g.cash = 250; },
                                 [](RandomSource& r) { return dieIn(r, 8, 11) && roundDraw(r, 120, 200) > 250; }, 2},
                      SilentCase{"FindWithNoFreeSpace", [](GameState& g) { hold(g, 9, 100); },
                                 [](RandomSource& r) { return dieIn(r, 18, 18); }, 1},
                      SilentCase{"CashLossFromOneDollar", [](GameState& g) { g.cash = 1; },
                                 [](RandomSource& r) { return dieIn(r, 19, 19); }, 2},
                      SilentCase{"CashLossDrawnAsNothing", kNoSetUp,
                                 [](RandomSource& r) { return dieIn(r, 19, 19) && floorDraw(r, 1000) == 0; }, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// owned lists the letters held at the start, and letter is the one the search must end on, which
// the player then gets on accepting.
struct WeaponCase {
    const char* name;
    std::string owned;
    bool redrawn;  // the first letter drawn is one already owned
    char letter;
    std::string weaponName;
    std::string answer;
};
void PrintTo(const WeaponCase& c, std::ostream* out) { *out << c.name; }

class WeaponOffer : public RandomEvent, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponOffer, OffersAWeaponNotYetOwned) {
    const WeaponCase& c = GetParam();
    game.guns = gunsFrom(c.owned);
    std::int32_t price = 0;
    int draws = 0;
    // The search repeats the offer's own loop: a price, then letters until one is not yet owned.
    // The number of draws is therefore not fixed and is counted along the way for the later check.
    const std::uint32_t start = stateWhere([&] {
        if (!dieIn(3, 6)) {
            return false;
        }
        price = floorDraw(125, 375);
        draws = 2;
        bool first = true;
        for (;;) {
            // Adding 1.5 before rounding down gives 1 to 4, hence index 0 to 3. The first and last
            // letters each cover only half a unit of the range, so B and S come up half as often
            // as 3 and R.
            const char letter = std::string("B3RS").at(static_cast<std::size_t>(floorDraw(3, 1.5) - 1));
            ++draws;
            const bool owned = c.owned.find(letter) != std::string::npos;
            // Only the first letter is held to redrawn. With "B3R" owned it must be an owned one,
            // and the loop then goes on until S, so at least four draws are taken.
            if (first && owned != c.redrawn) {
                return false;
            }
            first = false;
            if (!owned) {
                return letter == c.letter;
            }
        }
    });
    // A price equal to the cash must still bring the offer, and accepting it leaves 0. This has to
    // be set before the state is described, or a refusal would seem to change the cash.
    game.cash = price;  // exactly enough
    const std::string before = describeState(game);

    play(start, {c.answer});
    EXPECT_EQ(run.random.state, stateAfterDraws(start, draws));
    const std::string question = " Would you like to buy a " + c.weaponName + " for $" + plainDigits(price) + "? ";
    expectMessageRows({question, "", "", "", "", "", ""});
    const int length = static_cast<int>(question.size());
    // The highlight covers the question with its final blank, and the rest of the 80 columns keeps
    // the normal message colours.
    EXPECT_EQ(rowColours(screenFrame(), 19), colourRuns({{"57", length}, {"17", 80 - length}}));
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), length + 1);
    EXPECT_FALSE(screenFrame().cursorVisible);
    // Both cases of the letter accept. The weapon takes 4 units of space, from 100 down to 96.
    if (c.answer == "y" || c.answer == "Y") {
        EXPECT_EQ(game.guns, gunsFrom(c.owned + c.letter));
        EXPECT_EQ(game.cash, 0);
        EXPECT_EQ(game.freeSpace, 96);
    } else {
        EXPECT_EQ(describeState(game), before);
    }
}

INSTANTIATE_TEST_SUITE_P(RandomEvent, WeaponOffer,
                         ::testing::Values(WeaponCase{"Baretta", "", false, 'B', "Grenade", "n"},
                                           WeaponCase{"Three", "", false, '3', "Guard Dog  ", "N"},
                                           WeaponCase{"Ruger", "", false, 'R', "Hip  ", "y"},
                                           WeaponCase{"Special", "", false, 'S', "Cool Renegade Shotgun ", "Y"},
                                           WeaponCase{"ThreeOwnedGivesTheFourth", "B3R", true, 'S',
                                                      "Cool Renegade Shotgun ", "y"},
                                           WeaponCase{"RedrawnAmongTheRest", "3R", true, 'B', "Grenade", "y"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A single key is queued for each answer, so a pause after the purchase would run out of keys and
// fail.
TEST_F(RandomEvent, SpaceOfferAddsTwentyWithoutAPause) {
    for (const std::string answer : {"y", "n"}) {
        game = encounterDay();
        std::int32_t price = 0;
        const std::uint32_t start = stateWhere([this, &price] {
            if (!dieIn(8, 11)) {
                return false;
            }
            // The price lies between 200 and 320, well within the 2,000 in cash, so each price
            // drawn leads to an offer.
            price = roundDraw(120, 200);
            return true;
        });
        play(start, {answer});
        EXPECT_EQ(run.random.state, stateAfterDraws(start, 2));
        const std::string question =
            " Want a radical Cash Dorrance Trenchcoat? Cheap, only  $" + plainDigits(price) + "? ";
        expectMessageRows({question, "", "", "", "", "", ""});
        EXPECT_EQ(cellColours(19, 1, 1), "57");
        EXPECT_EQ(game.cash, answer == "y" ? 2000 - price : 2000);
        EXPECT_EQ(game.freeSpace, answer == "y" ? 120 : 100);
    }
}

TEST_F(RandomEvent, RefusedDareLeavesNoTrace) {
    const std::uint32_t start = stateWhere([this] { return dieIn(12, 12); });
    const std::string before = describeState(game);
    EXPECT_EQ(play(start, {"n"}), Outcome::goesOn);
    EXPECT_EQ(describeState(game), before);
    // The event die is the only draw: the dare itself leaves nothing to chance.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 1));
    expectMessageRows({" Rednecks are having a party in Burnham. They have guns and whiskey", " Want to go with em ",
                       "", "", "", "", ""});
    // The question is 20 characters long with its blanks, which leaves 60 of the 80 columns in the
    // normal colours. The refusing key is not shown.
    EXPECT_EQ(rowColours(screenFrame(), 20), colourRuns({{"57", 20}, {"17", 60}}));
}

// Death by the dare is reported through the outcome alone, so callers cannot rely on the health to
// tell that the game is over. The second key answers the pause after the closing text.
TEST_F(RandomEvent, TakenDareEndsTheGameWithHealthUntouched) {
    game.health = 40;
    const std::uint32_t start = stateWhere([this] { return dieIn(12, 12); });
    EXPECT_EQ(play(start, {"Y", " "}), Outcome::gameOver);
    EXPECT_EQ(game.health, 40);
    expectMessageRows({" Rednecks are having a party in Burnham. They have guns and whiskey", " Want to go with em Y",
                       "", " You went and they partied it up all night long, hardcore BurnhamStyle!",
                       " Then you died cause you were killed by Rednecks", "", ""});
    // The accepting key is echoed in column 21, right after the question, in colours of its own
    // and not in the highlight.
    EXPECT_EQ(cellColours(20, 1, 21), colourRuns({{"57", 20}, {"07", 1}}));
}

}  // namespace

}  // namespace kavelmir
