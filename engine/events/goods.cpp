// Events that move goods or money: stash losses, the friend, the dogs, the
// find and the cash loss.

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/events/event_operations.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"
#include "engine/state/stash.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

bool holds(const GameState& game, int item) { return game.holdings[item].count > 0; }

std::string shownName(const GameState& game, int item) { return trimmedRight(game.catalogue[item].name); }

// "She" one time in three.
std::string pronoun(RunContext& run, std::string_view she, std::string_view he) {
    return std::string(floorOf(draw(run) * 3) == 1 ? she : he);
}

}  // namespace

void loseStash(RunContext& run, int item) {
    GameState& game = run.game;
    if (!holds(game, item)) {
        return;
    }
    showStatusPanel(run);
    if (item == kItem3) {
        printLine(themeText(run, Slot::stash_loss_item3));
        loseUpTo(game, item, floorOf(draw(run) * 2 + 1));
    } else {
        printLine(themeText(run, Slot::stash_loss_item12));
        loseUpTo(game, item, floorOf(draw(run) * 4 + 1));
    }
    pressSpaceToContinue();
}

// A friend borrows from the first stash, is given some of the second, or,
// when the player holds neither, lays some on the player.
void meetFriend(RunContext& run) {
    GameState& game = run.game;
    showStatusPanel(run);
    const std::int32_t units = floorOf(draw(run) * 3 + 1);
    printText(" You meet a friend!  ");
    if (holds(game, kItem3)) {
        printText(pronoun(run, "She", "He"));
        printLine(themeText(run, Slot::friend_borrow_tail));
        loseUpTo(game, kItem3, units);
    } else if (holds(game, kItem12)) {
        printText("You give ");
        printText(pronoun(run, "her", "him"));
        printLine(themeText(run, Slot::friend_gift_tail));
        loseUpTo(game, kItem12, units);
    } else if (game.freeSpace != 0) {
        const int item = floorOf(draw(run) * 2) == 1 ? kItem3 : kItem12;
        printText(pronoun(run, "She", "He"));
        printText(" lays some ");
        printText(lowerCased(shownName(game, item)));
        printLine(" on you.");
        gainUpTo(game, item, units);
    }
    pressSpaceToContinue();
}

// The dogs go through the goods item by item and may give up at any point.
void runFromDogs(RunContext& run) {
    GameState& game = run.game;
    showStatusPanel(run);
    const std::int32_t blocks = floorOf(draw(run) * 5 + 1);
    printText(" Police dogs chase you for");
    printText(numberItem(blocks));
    printText("block");
    if (blocks != 1) {
        printText("s");
    }
    printLine("!");

    bool lostSome = false;
    for (int item = 1; item <= kItems; ++item) {
        if (!holds(game, item)) {
            continue;
        }
        const int atRisk = game.holdings[item].count / 3;  // whole thirds: fewer than 3 units are safe
        const std::int32_t lost = roundedOf(draw(run) * atRisk);
        if (lost != 0) {
            loseUpTo(game, item, lost);  // never more than a third of what is held
            lostSome = true;
        }
        if (floorOf(draw(run) * 3) == 1) {
            break;
        }
    }
    if (lostSome) {
        printLine(themeText(run, Slot::dogs_loss));
    }
    pressSpaceToContinue();
}

void findGoods(RunContext& run) {
    GameState& game = run.game;
    if (game.freeSpace <= 0) {
        return;
    }
    showStatusPanel(run);
    std::int32_t units = floorOf(draw(run) * 10 + 1);
    const int item = floorOf(draw(run) * 12 + 1);
    if (game.freeSpace < units) {
        units = game.freeSpace;
    }
    printText(" You find");
    printText(numberItem(units));
    printText("unit");
    if (units > 1) {
        printText("s");
    }
    printText(" of ");
    printText(shownName(game, item));
    printLine(themeText(run, Slot::find_place));
    gainUpTo(game, item, units);
    pressSpaceToContinue();
}

// Less than half the cash in hand, never shown.
void loseCash(RunContext& run) {
    GameState& game = run.game;
    const std::int32_t half = game.cash / 2;  // whole dollars, so 0 or 1 dollar cannot be lost
    const std::int32_t loss = floorOf(draw(run) * half);
    if (loss == 0) {
        return;
    }
    showStatusPanel(run);
    printLine(themeText(run, Slot::cash_loss));
    game.cash = saturated<std::int32_t>(static_cast<std::int64_t>(game.cash) - loss);
    pressSpaceToContinue();
}

}  // namespace kavelmir
