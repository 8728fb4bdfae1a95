#include "engine/chase.hpp"

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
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
void showPursuers(const Chase& chase) {
    printText(themeText(Slot::chase_lead));
    printText(numberItem(chase.pursuers - 1));
    printText(themeText(Slot::chase_tail));
    const bool cries = floorOf(draw() * 3) == 1;  // drawn every round, however few they are
    if (chase.pursuers > 9 && cries) {
        switch (roundedOf(draw() * 6)) {
        case 1: printLine(themeText(Slot::chase_cry1)); break;
        case 2: printLine(themeText(Slot::chase_cry2)); break;
        case 3: printLine(themeText(Slot::chase_cry3)); break;
        default: printLine(themeText(Slot::chase_cry4)); break;
        }
    } else {
        printLine();
    }
}

// True when the player chooses to run. Without a weapon the only choice
// offered is whether to run; no means standing there.
bool choosesToRun(const GameState& game) {
    setQuestionColours();
    const bool armed = !game.guns.empty();
    printText(armed ? " Will you R>un or F>ight? " : " Will you run? ");
    const Key key = askKey(armed ? "RF" : "YN");
    return key == Key::character('R') || key == Key::character('Y');
}

void run(Chase& chase) {
    printLine("Run");
    const int halfTheGroup = (chase.pursuers + 1) / 2;
    if (roundedOf(draw() * halfTheGroup) < 2) {
        chase.over = true;
        printLine(themeText(Slot::escape_ok));
    } else {
        printLine(" You can't lose them!");
    }
}

void fight(const GameState& game, Chase& chase) {
    printLine("Fight");
    if (game.guns.empty()) {
        printLine(" You stand there like an idiot.");
        return;
    }
    setColor(layout::chase::kShot);
    showTimedMessage(themeText(Slot::player_shoots));
    const auto guns = static_cast<double>(game.guns.count());
    if (roundedOf(draw() * guns) != 0) {
        printLine(themeText(Slot::player_hits));
        --chase.pursuers;
        if (chase.pursuers < 1) {
            chase.over = true;
        }
    } else {
        printLine(themeText(Slot::player_misses));
    }
}

void pursuersShoot(GameState& game, Chase& chase) {
    setColor(layout::chase::kShot);
    showTimedMessage(themeText(Slot::enemy_shoots));
    if (roundedOf(draw() * (chase.pursuers + 1) / 2) == 0) {
        printLine(themeText(Slot::enemy_misses));
        return;
    }
    printLine(themeText(Slot::enemy_hits));
    const std::int32_t damage = floorOf(draw() * chase.pursuers * 1.5 + 5);
    // A big enough group could wound past the 16-bit range; health stops at
    // its limit instead of wrapping back to good health.
    game.health = saturated<std::int16_t>(static_cast<std::int64_t>(game.health) - damage);
    if (game.health < 1) {
        printLine(themeText(Slot::player_killed));
        chase.killed = true;
    }
}

// The health line of the panel, brought up to date in place after the shots.
void redrawHealth(const GameState& game) {
    const int row = cursorRow();
    const int column = cursorColumn();
    drawHealthLine(game);
    locate(row, column);
}

void playRound(GameState& game, Chase& chase) {
    showStatusPanel(game);
    showPursuers(chase);
    if (choosesToRun(game)) {
        run(chase);
    } else {
        fight(game, chase);
    }
    if (!chase.over) {
        pursuersShoot(game, chase);
    }
    redrawHealth(game);
    pressSpaceToContinue();
}

// Every pursuer is down: what they carried, then perhaps a doctor.
void collectLoot(GameState& game) {
    const std::int32_t loot = floorOf(draw() * 2500 + 750);
    printLine(themeText(Slot::enemy_wiped_out));
    printText(" You find $");
    printText(plainDigits(loot));
    printLine(themeText(Slot::loot_place));
    game.cash = addSaturated<std::int32_t>(game.cash, loot);

    const std::int32_t fee = floorOf(draw() * 600 + 950);  // drawn even when no doctor comes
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

Outcome runChase(GameState& game) {
    Chase chase;
    // The group grows with notoriety. At the very top of its range the count
    // would pass the 16-bit limit by two; it stops at the limit.
    chase.pursuers = saturated<std::int16_t>(floorOf(draw() * game.heat + 3));
    do {
        playRound(game, chase);
    } while (!chase.killed && !chase.over);

    if (chase.killed) {
        return Outcome::gameOver;
    }
    if (chase.pursuers == 0) {
        collectLoot(game);
    }
    return Outcome::goesOn;
}

}  // namespace kavelmir
