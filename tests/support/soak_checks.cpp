/*
 * Plays a given list of keys through whole program runs and checks the game each time it polls the
 * keyboard. runSoak queues the keys and installs watchPoll, which sums up screen and game in a
 * Moment, judges the change since the previous Moment when a key was taken in between, and checks
 * the state itself once the intro is over. Everything is recorded through one file-level pointer,
 * so only one soak can run at a time. A failed check is counted and play goes on.
 */
#include "support/soak_checks.hpp"

#include <optional>
#include <random>
#include <string_view>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/scenario.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kFailuresKept = 5;

bool rowStartsWith(const Frame& frame, int row, std::string_view text) {
    // Without the empty test, a theme text that is empty would match every row, since zero cells
    // equal an empty string.
    return !text.empty() && cellText(frame, row, 1, static_cast<int>(text.size())) == text;
}

// What the game was waiting at when it polled, as far as the checks care.
struct Moment {
    bool intro = false;  // before the first game of a run
    bool playAgain = false;
    bool doctor = false;
    bool spaceOffer = false;
    bool weaponOffer = false;
    bool chaseRound = false;
    bool marketMessage = false;
    std::int16_t health = 0;
    std::size_t weapons = 0;
    std::size_t keyIndex = 0;  // the key this poll takes
};

// The watcher of the scripted device is a plain function, so the soak's
// record lives here while a run goes on.
struct Soak {
    const RunContext* run = nullptr;
    const std::vector<std::string>* keys = nullptr;
    std::optional<Moment> previous;
    // The space the player should have in all, worked out from the offers answered with yes and
    // not read from the game, so that it can be held against the game's own figures.
    int capacity = 100;
    SoakResult result;
};
Soak* soak = nullptr;

Moment momentNow(const Frame& frame, const RunContext& run) {
    const GameState& game = run.game;
    Moment m;
    m.intro = game.location == 0;
    // A question counts only while the cursor is visible; its text on the screen is not enough.
    m.playAgain = frame.cursorVisible && cellText(frame, 25, 34, 11) == "Play again?";
    m.doctor = frame.cursorVisible && rowStartsWith(frame, frame.cursorRow, " Will you pay $");
    m.spaceOffer = frame.cursorVisible && rowStartsWith(frame, 19, themeText(run, Slot::capacity_offer));
    m.weaponOffer = frame.cursorVisible && rowStartsWith(frame, 19, " Would you like to buy a ");
    m.chaseRound = rowStartsWith(frame, 19, themeText(run, Slot::chase_lead));
    for (const Slot slot : {Slot::spike_bust_lead, Slot::spike_demand_lead, Slot::flood_item1, Slot::flood_item3,
                            Slot::flood_item5, Slot::flood_item12_a}) {
        m.marketMessage = m.marketMessage || rowStartsWith(frame, 19, themeText(run, slot));
    }
    m.health = game.health;
    m.weapons = static_cast<std::size_t>(game.guns.count());
    // With 10 keys queued and 7 left, 3 have been taken, so the next is index 3.
    m.keyIndex = soak->keys->size() - scripted::keysLeft();
    return m;
}

void fail(const std::string& what, std::size_t keyIndex) {
    SoakResult& result = soak->result;
    ++result.failureCount;
    if (result.failures.size() < kFailuresKept) {
        // Every failure is counted, but only the first few are stored, and only the first carries
        // a screen dump.
        result.failures.push_back({what, keyIndex, result.failures.empty() ? screenDump(screenFrame()) : ""});
    }
}

void checkState(const GameState& game, const Frame& frame, const Moment& now) {
    int carried = 0;
    for (int item = 1; item <= kItems; ++item) {
        if (game.holdings[item].count < 0) {
            fail("a count below 0", now.keyIndex);
        }
        // Summed afresh from the holdings, to be compared with the total the game keeps for
        // itself.
        carried += game.holdings[item].count;
    }
    if (game.carried != carried || game.carried < 0 || game.freeSpace < 0) {
        fail("carried " + std::to_string(game.carried) + " and free space " + std::to_string(game.freeSpace) + " for " +
                 std::to_string(carried) + " units held",
             now.keyIndex);
    }
    // Each gun takes 4 units of space: a capacity of 120 with two guns leaves 112 for goods and
    // free space together.
    const int expected = soak->capacity - 4 * game.guns.count();
    if (game.freeSpace + game.carried != expected) {
        fail("free space and goods make " + std::to_string(game.freeSpace + game.carried) + ", not " +
                 std::to_string(expected),
             now.keyIndex);
    }

    // Filled in item order, so comparing it with today's set below tests both the contents and the
    // order.
    std::vector<std::int16_t> offered;
    for (int item = 1; item <= kItems; ++item) {
        if (game.market[item].price != 0) {
            offered.push_back(static_cast<std::int16_t>(item));
        }
    }
    for (std::size_t i = 0; i < game.todaySet.size(); ++i) {
        const auto item = game.todaySet[i];
        // Not greater than its predecessor also catches a duplicate.
        if (item < 1 || item > kItems || (i > 0 && game.todaySet[i - 1] >= item)) {
            fail("today's items are not ascending", now.keyIndex);
        }
    }
    // While the market is being drawn its messages pause with later prices not set yet.
    if (!now.marketMessage && game.todaySet != offered) {
        fail("today's items differ from the offered slots", now.keyIndex);
    }

    if (frame.cursorRow < 1 || frame.cursorRow > kScreenRows || frame.cursorColumn < 1 ||
        frame.cursorColumn > kScreenColumns) {
        fail("the cursor is off the screen", now.keyIndex);
    }
}

bool answeredYes(const std::string& key) { return key == "Y" || key == "y"; }

// Between two polls exactly one key was taken; what it answered decides what
// may have changed.
void checkStep(const Frame& frame, const Moment& before, const Moment& now) {
    SoakSeen& seen = soak->result.seen;
    // The earlier poll's index names the key taken since then.
    const std::string& key = (*soak->keys)[before.keyIndex];
    // A game begins when the intro ends or on a yes to playing again. Both reset the expected
    // capacity, and both excuse weapons falling to 0 and health rising to 100 below.
    const bool newGame = (before.intro && !now.intro) || (before.playAgain && answeredYes(key));
    if (newGame) {
        soak->capacity = 100;
        ++seen.games;
    }
    if (before.spaceOffer && answeredYes(key)) {
        soak->capacity += 20;
        ++seen.spaceBought;
    }
    if (now.weapons != before.weapons) {
        // A purchase needs the offer, a yes and exactly one weapon more; a yes that leaves the
        // count as it was never gets here.
        const bool bought = before.weaponOffer && answeredYes(key) && now.weapons == before.weapons + 1;
        if (!bought && !(newGame && now.weapons == 0)) {
            fail("the weapons changed outside an offer", now.keyIndex);
        }
        seen.weaponsBought += bought ? 1 : 0;
    }
    if (now.health < before.health) {
        bool hitShown = false;
        // The chase text stands in row 19, and the hit may be in any of the five rows below it.
        for (int row = 20; row <= 24; ++row) {
            hitShown = hitShown || rowStartsWith(frame, row, themeText(*soak->run, Slot::enemy_hits));
        }
        if (!now.chaseRound || !hitShown) {
            fail("health dropped outside a chase", now.keyIndex);
        }
        ++seen.wounds;
    } else if (now.health > before.health) {
        const bool doctor = before.doctor && answeredYes(key);
        // Health may rise only to exactly 100, and only through the doctor or a new game.
        if (now.health != 100 || !(doctor || newGame)) {
            fail("health rose to " + std::to_string(now.health) + " without the doctor", now.keyIndex);
        }
        seen.doctors += doctor ? 1 : 0;
    }
}

void watchPoll() {
    const Frame& frame = screenFrame();
    const GameState& game = soak->run->game;
    const Moment now = momentNow(frame, *soak->run);
    ++soak->result.seen.polls;
    // Counts the start of each unbroken stretch of polls that show the chase text, not each poll
    // in it.
    if (now.chaseRound && !(soak->previous && soak->previous->chaseRound)) {
        ++soak->result.seen.chaseRounds;
    }
    // A poll that follows another with no key taken has no answer to judge. This step goes before
    // checkState, because it updates the capacity that checkState relies on.
    if (soak->previous && now.keyIndex > soak->previous->keyIndex) {
        checkStep(frame, *soak->previous, now);
    }
    if (!now.intro) {
        checkState(game, frame, now);
    }
    soak->previous = now;
}

}  // namespace

std::vector<std::string> soakKeys(std::size_t count, std::uint32_t seed) {
    struct Family {
        std::vector<std::string> keys;
        int weight;
    };
    // The numbers are relative weights, one per family and not per key. The two-byte keys state
    // their length because they begin with a zero byte, which would otherwise end the string.
    const std::vector<Family> families = {
        {{" "}, 14},
        {{"J", "j"}, 8},
        {{"1", "2", "3", "4", "5", "6"}, 12},
        {{"0", "7", "8", "9"}, 4},
        {{"\r"}, 9},
        {{"B", "b", "S", "s"}, 10},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "a", "c"}, 8},
        {{"Y", "y"}, 6},
        {{"N", "n"}, 3},
        {{"R", "r", "F", "f"}, 5},
        {{"D", "d", "W", "w"}, 3},
        {{"\x1b", "\b"}, 3},
        {{std::string("\0H", 2), std::string("\0;", 2)}, 1},
        {{"x", "-", "~", "?", "Q", "z"}, 2},
    };
    int total = 0;
    for (const Family& family : families) {
        total += family.weight;
    }
    std::mt19937 generator(seed);
    std::vector<std::string> keys;
    keys.reserve(count);
    while (keys.size() < count) {
        // Plain remainders keep the sequence the same everywhere; the standard distributions may
        // give different results from one library to another.
        int pick = static_cast<int>(generator() % static_cast<std::uint32_t>(total));
        for (const Family& family : families) {
            // The weights add up to 88. A pick of 25 loses 14 and then 8, and the 3 left is below
            // 12, so the key comes from the digits 1 to 6.
            if (pick < family.weight) {
                keys.push_back(family.keys[generator() % family.keys.size()]);
                break;
            }
            pick -= family.weight;
        }
    }
    return keys;
}

SoakResult runSoak(const Theme& theme, std::uint32_t startState, const std::vector<std::string>& keys) {
    Soak record;
    record.keys = &keys;
    soak = &record;
    scripted::reset();
    scripted::pushKeys(keys);
    scripted::setPollWatcher(watchPoll);

    std::uint32_t state = startState;
    for (;;) {
        RunContext run(theme);
        // Set before runProgram, since the watcher reads the game through this pointer at every
        // poll.
        record.run = &run;
        // A new run has a new context, so its first poll must not be judged against the last poll
        // of the run before.
        record.previous.reset();
        ++record.result.seen.runs;
        try {
            const int status = runProgram(run, {}, state);
            if (status != 0) {
                fail("a run ended with status " + std::to_string(status), keys.size() - scripted::keysLeft());
            }
        } catch (const scripted::KeysExhausted&) {
            // Running out of keys in the middle of a run is a normal end of the soak, not a
            // failure. The exception cut the run short, so the console is closed here.
            closeConsole();
            break;
        }
        // The run ended on the very last key; another would have nothing to read.
        if (scripted::keysLeft() == 0) {
            break;
        }
        // Carrying the random state over makes the next run differ from this one while the whole
        // soak stays repeatable.
        state = run.random.state;
    }
    // The watcher goes first: a poll after the pointer is cleared would make it dereference null.
    scripted::setPollWatcher(nullptr);
    soak = nullptr;
    record.result.seen.keysUsed = keys.size() - scripted::keysLeft();
    return record.result;
}

}  // namespace kavelmir
