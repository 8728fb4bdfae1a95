#include "engine/chase.hpp"

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr int kDoctorBelowHealth = 90;

struct Chase {
    std::int16_t pursuers = 0;
    bool over = false;    // got away, or nobody left standing
    bool killed = false;  // the player is dead: the game is over
};

// The leader and his followers; with ten or more of them someone may cry out
// on the same line.
void showPursuers(RunContext& run, const Chase& chase) {
    printText(themeText(run, Slot::chase_lead));
    printText(numberItem(chase.pursuers - 1));
    printText(themeText(run, Slot::chase_tail));
    const bool cries = floorOf(draw(run) * 3) == 1;  // drawn every round, however few they are
    if (chase.pursuers > 9 && cries) {
        switch (roundedOf(draw(run) * 6)) {
        case 1: printLine(themeText(run, Slot::chase_cry1)); break;
        case 2: printLine(themeText(run, Slot::chase_cry2)); break;
        case 3: printLine(themeText(run, Slot::chase_cry3)); break;
        default: printLine(themeText(run, Slot::chase_cry4)); break;
        }
    } else {
        printLine();
    }
}

// True when the player chooses to run. Without a weapon the only choice
// offered is whether to run; no means standing there.
bool choosesToRun(RunContext& run) {
    const GameState& game = run.game;
    setQuestionColours();
    const bool armed = !game.guns.empty();
    printText(armed ? " Will you R>un or F>ight? " : " Will you run? ");
    const Key key = askKey(armed ? "RF" : "YN");
    return key == Key::character('R') || key == Key::character('Y');
}

void runAway(RunContext& run, Chase& chase) {
    printLine("Run");
    const int halfTheGroup = (chase.pursuers + 1) / 2;
    if (roundedOf(draw(run) * halfTheGroup) < 2) {
        chase.over = true;
        printLine(themeText(run, Slot::escape_ok));
    } else {
        printLine(" You can't lose them!");
    }
}

void fight(RunContext& run, Chase& chase) {
    const GameState& game = run.game;
    printLine("Fight");
    if (game.guns.empty()) {
        printLine(" You stand there like an idiot.");
        return;
    }
    setColor(layout::chase::kShot);
    showTimedMessage(themeText(run, Slot::player_shoots));
    const auto guns = static_cast<double>(game.guns.count());
    if (roundedOf(draw(run) * guns) != 0) {
        printLine(themeText(run, Slot::player_hits));
        --chase.pursuers;
        if (chase.pursuers < 1) {
            chase.over = true;
        }
    } else {
        printLine(themeText(run, Slot::player_misses));
    }
}

void pursuersShoot(RunContext& run, Chase& chase) {
    GameState& game = run.game;
    setColor(layout::chase::kShot);
    showTimedMessage(themeText(run, Slot::enemy_shoots));
    if (roundedOf(draw(run) * (chase.pursuers + 1) / 2) == 0) {
        printLine(themeText(run, Slot::enemy_misses));
        return;
    }
    printLine(themeText(run, Slot::enemy_hits));
    const std::int32_t damage = floorOf(draw(run) * chase.pursuers * 1.5 + 5);
    // A big enough group could wound past the 16-bit range; health stops at
    // its limit instead of wrapping back to good health.
    game.health = saturated<std::int16_t>(static_cast<std::int64_t>(game.health) - damage);
    if (game.health < 1) {
        printLine(themeText(run, Slot::player_killed));
        chase.killed = true;
    }
}

// The health line of the panel, brought up to date in place after the shots.
void redrawHealth(RunContext& run) {
    const int row = cursorRow();
    const int column = cursorColumn();
    drawHealthLine(run);
    locate(row, column);
}

void playRound(RunContext& run, Chase& chase) {
    showStatusPanel(run);
    showPursuers(run, chase);
    if (choosesToRun(run)) {
        runAway(run, chase);
    } else {
        fight(run, chase);
    }
    if (!chase.over) {
        pursuersShoot(run, chase);
    }
    redrawHealth(run);
    pressSpaceToContinue();
}

// Every pursuer is down: what they carried, then perhaps a doctor.
void collectLoot(RunContext& run) {
    GameState& game = run.game;
    const std::int32_t loot = floorOf(draw(run) * 2500 + 750);
    printLine(themeText(run, Slot::enemy_wiped_out));
    printText(" You find $");
    printText(plainDigits(loot));
    printLine(themeText(run, Slot::loot_place));
    game.cash = addSaturated<std::int32_t>(game.cash, loot);

    const std::int32_t fee = floorOf(draw(run) * 600 + 950);  // drawn even when no doctor comes
    if (game.health < kDoctorBelowHealth && fee <= game.cash) {
        setQuestionColours();
        printText(" Will you pay $");
        printText(plainDigits(fee));
        printText(" to have a doctor sew you up? ");
        if (askKey("YN") == Key::character('Y')) {
            game.health = 100;
            game.cash -= fee;
        }
    }
}

}  // namespace

Outcome runChase(RunContext& run) {
    GameState& game = run.game;
    Chase chase;
    // The group grows with notoriety. At the very top of its range the count
    // would pass the 16-bit limit by two; it stops at the limit.
    chase.pursuers = saturated<std::int16_t>(floorOf(draw(run) * game.heat + 3));
    do {
        playRound(run, chase);
    } while (!chase.killed && !chase.over);

    if (chase.killed) {
        return Outcome::gameOver;
    }
    if (chase.pursuers == 0) {
        collectLoot(run);
    }
    return Outcome::goesOn;
}

}  // namespace kavelmir
