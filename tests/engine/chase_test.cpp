// Police chases from random states that make the dice fall as each case needs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/scripted/controls.hpp"
#include "engine/chase.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/encounter_theme.hpp"
#include "support/gun_letters.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Neither piece has a space where the number goes, so numberItem has to bring the spaces on both
// sides of it.
const std::string kLead = " Officer Drevlin and";
const std::string kTail = "of his deputies are chasing you!";

// Officer Drevlin is one of the group, so callers pass the size less one: three pursuers read as 2
// deputies, and a last lone one as 0.
std::string pursuerLine(int followers) { return kLead + numberItem(followers) + kTail; }

// rounded(rnd() x (n + 1) / 2), the product halved after it is formed.
bool pursuersHit(RandomSource& random, int pursuers) {
    // Takes one draw. nearbyint rounds a half to the even number by default, so a product of
    // exactly 0.5 is still a miss: with three pursuers the product is rnd() x 2, and a draw of
    // 0.25 misses while 0.3 gives 0.6 and hits.
    return std::nearbyint(static_cast<double>(rnd(random)) * (pursuers + 1) / 2) != 0;
}

class Chase : public EncounterTest {};

TEST_F(Chase, UnarmedPlayerRunsAwayFromThree) {
    // The predicate takes the draws in the order runChase takes them: group size, cry, then the
    // getaway. A draw left out or swapped here would find a state that plays out differently,
    // which is why unused results are still drawn and cast to void.
    const std::uint32_t start = stateWhere([this] {
        (void)floorDraw(0, 3);  // heat 0: always three of them
        (void)floorDraw(3);     // the cry draw, unused with so few
        // Half of a group of three is (3 + 1) / 2 = 2, so the draw gives 0 to 2, and 0 or 1 gets
        // away.
        return roundDraw(2) < 2;
    });
    const std::string before = describeState(game);
    keys({"y", " "});
    EXPECT_FALSE(playFrom(start, [this] { runChase(run); }));
    expectMessageRows({pursuerLine(2), " Will you run? Run", " You lost them in the bushes.", "", "", "", ""});
    EXPECT_EQ(describeState(game), before);
    // Size, cry and getaway make three draws; a shot after the getaway would have taken a fourth.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 3));
    EXPECT_EQ(scripted::ticks(), 0U) << "nobody fired";
    // The health line is redrawn in place even after a getaway.
    EXPECT_EQ(cellText(10, 10, 20), "Health           100");
    EXPECT_EQ(cellColours(10, 10, 20), colourRuns({{"07", 20}}));
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(Chase, FailedGetawayIsFollowedByTheirShot) {
    game.heat = 10;
    // Keeps the group size of the state that was accepted, since the expected first row needs it.
    int pursuers = 0;
    const std::uint32_t start = stateWhere([this, &pursuers] {
        pursuers = floorDraw(10, 3);
        const bool cry = floorDraw(3) == 1;
        // From 5 to 9 pursuers the getaway draw runs up to 3 to 5, so 2 or more is within reach,
        // and the group stays under the ten that may cry out. The conditions short-circuit, but
        // the accepted state has passed them all and so has made all four draws.
        return pursuers >= 5 && pursuers <= 9 && !cry && roundDraw((pursuers + 1) / 2) >= 2 &&
               !pursuersHit(run.random, pursuers);
    });
    // With no second key the play stops at the pause, while this round's messages are still on the
    // screen.
    keys({"Y"});
    EXPECT_TRUE(playFrom(start, [this] { runChase(run); })) << "waits at the pause";
    expectMessageRows({pursuerLine(pursuers - 1), " Will you run? Run", " You can't lose them!",
                       " They are firing on you, man!  They missed!", "", "",
                       std::string(28, ' ') + "Press SPACE to continue"});
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 4));
    // One shot was fired, theirs, and each shot takes 18 ticks.
    EXPECT_EQ(scripted::ticks(), 18U);
    EXPECT_EQ(game.health, 100);
}

TEST_F(Chase, ArmedPlayerGetsAwayAfterAHitWithoutLoot) {
    game.guns = gunsFrom("B");
    const std::uint32_t start = stateWhere([this] {
        (void)floorDraw(0, 3);
        (void)floorDraw(3);
        // With a single gun the player's draw is 0 or 1, and anything but 0 hits.
        const bool hit = roundDraw(1) != 0;
        // The hit has already taken one away, so two shoot back, not three.
        return hit && !pursuersHit(run.random, 2);
    });
    keys({"f", " ", "r", " "});  // two left: running cannot fail
    EXPECT_FALSE(playFrom(start, [this] { runChase(run); }));
    // The size is drawn once, for the whole chase. The first round adds cry, the player's shot and
    // theirs, the second cry and getaway: 1 + 3 + 2 = 6.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 6));
    EXPECT_EQ(game.cash, 2000);
    expectMessageRows(
        {pursuerLine(1), " Will you R>un or F>ight? Run", " You lost them in the bushes.", "", "", "", ""});
}

// Running gets away when the rounded draw over half the group is below 2:
// a draw of exactly 2 keeps them on the player's heels, 1 loses them.
TEST_F(Chase, RunningGetsAwayOnlyOnADrawBelowTwo) {
    struct Case {
        int drawn;
        const char* outcome;
    };
    game.heat = 10;
    for (const Case& c : {Case{1, " You lost them in the bushes."}, Case{2, " You can't lose them!"}}) {
        SCOPED_TRACE(c.drawn);
        // For 5 to 9 pursuers the draw can reach at least 3, so both 1 and 2 occur and a state
        // exists for either case.
        const std::uint32_t start = stateWhere([this, &c] {
            const int pursuers = floorDraw(10, 3);
            const bool cry = floorDraw(3) == 1;
            return pursuers >= 5 && pursuers <= 9 && !cry && roundDraw((pursuers + 1) / 2) == c.drawn;
        });
        keys({"y"});
        EXPECT_TRUE(playFrom(start, [this] { runChase(run); })) << "waits at the pause";
        EXPECT_EQ(screenRow(20), paddedRow(" Will you run? Run"));
        // Only the start of the row is compared, and the row of their shot is left alone, because
        // the search does not settle how that shot falls after a failed getaway.
        EXPECT_EQ(screenRow(21).substr(0, std::string_view(c.outcome).size()), c.outcome);
    }
}

struct FightCase {
    const char* name;
    std::int16_t health;
    std::int32_t cash;
    // Serves twice: it steers the search to a fitting fee, and it is the outcome the checks
    // expect.
    bool doctorComes;
    std::string answer;  // to the doctor, when he comes
};
void PrintTo(const FightCase& c, std::ostream* out) { *out << c.name; }

class FightToTheEnd : public Chase, public ::testing::WithParamInterface<FightCase> {};

TEST_P(FightToTheEnd, LootThenPerhapsTheDoctor) {
    const FightCase& c = GetParam();
    game.guns = gunsFrom("RS");
    game.health = c.health;
    game.cash = c.cash;
    std::int32_t loot = 0;
    std::int32_t fee = 0;
    const std::uint32_t start = stateWhere([&] {
        (void)floorDraw(0, 3);
        // One pass per round, with left counting the pursuers still standing when it begins.
        for (int left = 3; left >= 1; --left) {
            (void)floorDraw(3);
            if (roundDraw(2) == 0) {
                return false;  // every shot of the player hits
            }
            // The player's hit comes first, so left - 1 shoot back; after the last one falls
            // nobody does, and no draw is taken for it.
            if (left > 1 && pursuersHit(run.random, left - 1)) {
                return false;  // and every shot of theirs misses
            }
        }
        loot = floorDraw(2500, 750);
        fee = floorDraw(600, 950);
        // Added in 64 bits, as cash near the 32-bit limit plus loot would overflow.
        const std::int64_t cashAfterLoot = static_cast<std::int64_t>(c.cash) + loot;
        // From 90 health on the doctor stays away whatever the fee, so any state will do. Below
        // that the fee must fall on the side of the cash, loot included, that the case asks for.
        return c.health >= 90 || (fee <= cashAfterLoot) == c.doctorComes;
    });
    keys({"f", " ", "F", " ", "f", " "});
    if (c.doctorComes) {
        keys({c.answer});
    }
    // Starts as the opposite of what is expected, so the check passes only if runChase returned
    // goesOn.
    Outcome outcome = Outcome::gameOver;
    EXPECT_FALSE(playFrom(start, [&] { outcome = runChase(run); }));
    EXPECT_EQ(scripted::keysLeft(), 0U);
    // Nine draws for the fight (the size, then 3 + 3 + 2 for the rounds), one for the loot and one
    // for the fee. The fee is drawn even when no doctor comes, so the count is the same in each
    // case.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 11));
    EXPECT_EQ(scripted::ticks(), 5U * 18U) << "three shots of the player, two of theirs";
    EXPECT_EQ(outcome, Outcome::goesOn);
    EXPECT_FALSE(screenFrame().cursorVisible);

    const std::string doctor = " Will you pay $" + plainDigits(fee) + " to have a doctor sew you up? ";
    expectMessageRows({pursuerLine(0), " Will you R>un or F>ight? Fight", " You're firing on them!  You killed one!",
                       " You killed all of them!", " You find $" + plainDigits(loot) + " on Officer Drevlins carcass!",
                       c.doctorComes ? doctor : "", ""});
    // Loot stops at the 32-bit limit, and the fee comes off after that: 2147483000 leaves room for
    // 647, less than the smallest loot of 750.
    const std::int64_t looted =
        std::min<std::int64_t>(static_cast<std::int64_t>(c.cash) + loot, std::numeric_limits<std::int32_t>::max());
    if (c.doctorComes && c.answer == "y") {
        EXPECT_EQ(game.health, 100);
        EXPECT_EQ(game.cash, looted - fee);
    } else {
        EXPECT_EQ(game.health, c.health);
        EXPECT_EQ(game.cash, looted);
    }
}

// Health of 89 and 90 lie on either side of the doctor's limit. With no cash of his own the player
// has only the loot, 750 at least, so the search must find a fee above it, which can be up to
// 1549.
INSTANTIATE_TEST_SUITE_P(Chase, FightToTheEnd,
                         ::testing::Values(FightCase{"DoctorAt89Accepted", 89, 2000, true, "y"},
                                           FightCase{"DoctorAt89Declined", 89, 2000, true, "n"},
                                           FightCase{"NoDoctorAt90", 90, 2000, false, ""},
                                           FightCase{"NoDoctorWhenTheFeeIsAboveTheCash", 50, 0, false, ""},
                                           FightCase{"LootStopsAtTheCashLimit", 100, 2147483000, false, ""}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct WoundCase {
    const char* name;
    std::int16_t health;
    int damage;  // 5 to 9 from three pursuers; 0 for any
    std::string healthColours;
    bool killed;
};
void PrintTo(const WoundCase& c, std::ostream* out) { *out << c.name; }

class Wounds : public Chase, public ::testing::WithParamInterface<WoundCase> {};

TEST_P(Wounds, HealthIsRedrawnInPlaceWithItsColours) {
    const WoundCase& c = GetParam();
    game.health = c.health;
    int damage = 0;
    const std::uint32_t start = stateWhere([&] {
        (void)floorDraw(0, 3);
        (void)floorDraw(3);
        if (!pursuersHit(run.random, 3)) {
            return false;
        }
        // Three pursuers give floorDraw(4.5, 5), which is 5 plus 0 to 4.
        damage = floorDraw(3 * 1.5, 5);
        return c.damage == 0 || damage == c.damage;
    });
    keys({"n", " "});  // no weapon: standing there is the only fight there is
    // A survivor's play stops at the next question before runChase returns, so outcome keeps this
    // value and the comparison with killed holds for him too.
    Outcome outcome = Outcome::goesOn;
    const bool waiting = playFrom(start, [&] { outcome = runChase(run); });
    EXPECT_EQ(waiting, !c.killed) << "a survivor is asked again in the next round";
    // Size, cry, shot and damage make four; a survivor's next round has already drawn its cry when
    // it asks the question.
    EXPECT_EQ(run.random.state, stateAfterDraws(start, c.killed ? 4 : 5));
    EXPECT_EQ(game.health, c.health - damage);
    EXPECT_EQ(outcome == Outcome::gameOver, c.killed);
    if (!c.killed) {
        return;  // the next round's panel is on the screen now
    }
    expectMessageRows({pursuerLine(2), " Will you run? Fight", " You stand there like an idiot.",
                       " They are firing on you, man!  You've been hit!", " They wasted you, man!  What a drag!", "",
                       ""});
    EXPECT_EQ(cellText(10, 10, 20), formatted("Health           ###", game.health));
    EXPECT_EQ(cellColours(10, 10, 20), c.healthColours);
    EXPECT_EQ(game.cash, 2000) << "no loot for the dead";
}

// A survivor's redraw is seen at the pause, before the next round's panel.
TEST_P(Wounds, RedrawColoursAtThePause) {
    const WoundCase& c = GetParam();
    game.health = c.health;
    const std::uint32_t start = stateWhere([&] {
        (void)floorDraw(0, 3);
        (void)floorDraw(3);
        // When any damage will do, the damage draw is skipped here; runChase still takes its own
        // from the same start.
        return pursuersHit(run.random, 3) && (c.damage == 0 || floorDraw(3 * 1.5, 5) == c.damage);
    });
    keys({"n"});
    EXPECT_TRUE(playFrom(start, [this] { runChase(run); }));
    EXPECT_EQ(cellText(10, 10, 20), formatted("Health           ###", game.health));
    EXPECT_EQ(cellColours(10, 10, 20), c.healthColours);
    EXPECT_EQ(screenRow(25), paddedRow("Press SPACE to continue", 29));
}

// 55 less 5 is 50, which keeps the normal colours, and 55 less 6 is 49, the first value in the
// other ones. The fatal case starts at 5 and loses 5 to 9, so it ends between 0 and -4.
INSTANTIATE_TEST_SUITE_P(Chase, Wounds,
                         ::testing::Values(WoundCase{"DownTo50", 55, 5, colourRuns({{"07", 20}}), false},
                                           WoundCase{"DownTo49", 55, 6, colourRuns({{"47", 20}}), false},
                                           WoundCase{"Fatal", 5, 0, colourRuns({{"47", 20}}), true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Their shot hits when rnd() x (n + 1) / 2 rounds to anything but 0: with four
// of them that is from a draw of 1/5 on, not from 1/4 as halving first would give.
TEST_F(Chase, TheirShotHitsFromOneInNPlusOne) {
    for (const bool hits : {true, false}) {
        SCOPED_TRACE(hits);
        // The first pass wounds the player, so the second needs a fresh day.
        game = encounterDay();
        game.heat = 2;
        const std::uint32_t start = stateWhere([this, hits] {
            if (floorDraw(2, 3) != 4) {
                return false;
            }
            (void)floorDraw(3);
            const double shot = static_cast<double>(rnd(run.random));
            // The raw draw is held to a band on each side of 1/5. With four pursuers 0.22 x 5 / 2
            // = 0.55 rounds to 1 and hits, while 0.18 gives 0.45 and misses; halving 5 to 2 first
            // would turn 0.22 into 0.44, a miss.
            return hits ? shot >= 0.2 && shot < 0.25 : shot >= 0.15 && shot < 0.2;
        });
        keys({"N"});
        EXPECT_TRUE(playFrom(start, [this] { runChase(run); }));
        EXPECT_EQ(screenRow(22), paddedRow(hits ? " They are firing on you, man!  You've been hit!"
                                                : " They are firing on you, man!  They missed!"));
        // A hit takes one more draw, for the damage.
        EXPECT_EQ(run.random.state, stateAfterDraws(start, hits ? 4 : 3));
    }
}

TEST_F(Chase, HugeGroupAndWoundStopAtTheSixteenBitLimits) {
    game.heat = 32767;
    const std::uint32_t start = stateWhere([this] {
        const int pursuers = floorDraw(32767, 3);  // up to 32769 before the limit
        // Only 32768 and 32769 pass, the sizes that must be cut to 32767. A cry is ruled out
        // because it would take another draw and lengthen the first row.
        if (pursuers <= 32767 || floorDraw(3) == 1) {
            return false;
        }
        // Damage can reach 49155 here. Above 32868 it would take 100 health below -32768, so the
        // result has to stop there instead of wrapping round to a positive number.
        return pursuersHit(run.random, 32767) && floorDraw(32767 * 1.5, 5) > 100 + 32768;
    });
    keys({"n", " "});
    Outcome outcome = Outcome::goesOn;
    EXPECT_FALSE(playFrom(start, [&] { outcome = runChase(run); }));
    EXPECT_EQ(screenRow(19), paddedRow(pursuerLine(32766)));
    EXPECT_EQ(game.health, std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(outcome, Outcome::gameOver);
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 4));
}

struct CryCase {
    int die;
    std::string cry;
};
void PrintTo(const CryCase& c, std::ostream* out) { *out << "die " << c.die; }

class Cries : public Chase, public ::testing::WithParamInterface<CryCase> {};

TEST_P(Cries, TenOrMoreMayCryOutOnTheirLine) {
    game.heat = 20;
    const CryCase& c = GetParam();
    int pursuers = 0;
    const std::uint32_t start = stateWhere([&] {
        pursuers = floorDraw(20, 3);
        // The die is rolled only after a group of ten or more and a cry draw of 1, so it is the
        // third draw.
        return pursuers >= 10 && floorDraw(3) == 1 && roundDraw(6) == c.die;
    });
    EXPECT_TRUE(playFrom(start, [this] { runChase(run); })) << "waits at the question";
    expectMessageRows({pursuerLine(pursuers - 1) + c.cry, " Will you run? "});
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 3));
}

// 1, 2 and 3 have a cry each; 0, 4 and 6 share one.
INSTANTIATE_TEST_SUITE_P(Chase, Cries,
                         ::testing::Values(CryCase{0, "  Oh FUCK!"}, CryCase{1, "  Poop!"}, CryCase{2, "  Holy shit!"},
                                           CryCase{3, "  HELP!!!"}, CryCase{4, "  Oh FUCK!"},
                                           CryCase{6, "  Oh FUCK!"}));

TEST_F(Chase, NineCannotCryOut) {
    game.heat = 20;
    // The cry draw is the one that would let ten cry out, so only the size keeps them quiet, and
    // the die is not rolled: two draws in all.
    const std::uint32_t start = stateWhere([this] { return floorDraw(20, 3) == 9 && floorDraw(3) == 1; });
    EXPECT_TRUE(playFrom(start, [this] { runChase(run); }));
    expectMessageRows({pursuerLine(8), " Will you run? "});
    EXPECT_EQ(run.random.state, stateAfterDraws(start, 2));
}

// Short outcome lines leave the rest of the shot message blinking behind them.
TEST_F(Chase, ShotMessagesBlinkUntilTheOutcomeCoversThem) {
    Theme shortOutcomes = encounterTheme();
    shortOutcomes.slots[static_cast<std::size_t>(Slot::player_misses)] = " Miss!";
    shortOutcomes.slots[static_cast<std::size_t>(Slot::enemy_misses)] = " Phew!";
    // The changed theme needs a context of its own; it starts from a copy of the fixture's game.
    RunContext shortRun(shortOutcomes);
    shortRun.game = game;
    shortRun.game.guns = gunsFrom("B");
    const std::uint32_t start = stateWhere([this] {
        (void)floorDraw(0, 3);
        (void)floorDraw(3);
        return roundDraw(1) == 0 && !pursuersHit(run.random, 3);
    });
    keys({"F"});
    // The state was found with the fixture's generator, so it is carried over to the one this
    // chase draws from.
    setRandomState(shortRun.random, start);
    // The only key answers the question, so the chase runs out of keys at the pause, with both
    // messages on the screen.
    EXPECT_THROW(runChase(shortRun), scripted::KeysExhausted);
    expectMessageRows({pursuerLine(2), " Will you R>un or F>ight? Fight", " Miss!e firing on them!",
                       " Phew!are firing on you, man!"});
    // The new text covers 6 of the 23 columns of the shot message; the other 17 go on blinking,
    // and 57 plain ones fill the row of 80. In the next row the message has 29 columns, which
    // leaves 23 and 51.
    EXPECT_EQ(rowColours(screenFrame(), 21), colourRuns({{"07", 6}, {"f7*", 17}, {"17", 57}}));
    EXPECT_EQ(rowColours(screenFrame(), 22), colourRuns({{"07", 6}, {"f7*", 23}, {"17", 51}}));
    EXPECT_EQ(scripted::ticks(), 36U);
}

}  // namespace

}  // namespace kavelmir
