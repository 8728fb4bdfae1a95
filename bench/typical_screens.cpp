/*
 * Draws one fixed sequence of screens through the console and keeps a named frame after each step.
 * Every step draws on what the previous one left, so moving or dropping one changes the later
 * frames too. No game loop runs: the state is set by hand between drawings.
 */
#include "typical_screens.hpp"

#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Fills with spaces up to kNameWidth; resize also cuts a longer name down to that width.
std::string padded(std::string_view name) {
    std::string field(name);
    field.resize(kNameWidth, ' ');
    return field;
}

GameState typicalGame(const Theme& theme) {
    GameState game;
    startNewGame(game, theme);
    game.debt = 5500;  // a day's interest
    game.day = 2;
    game.year = 1996;
    game.currentLocationName = game.locationNames[1];
    const int prices[kItems] = {1200, 0, 480, 0, 35, 2650, 0, 1800, 240, 0, 110, 420};
    // Items count from 1 but the price array from 0, so item 5 gets prices[4], which is 35.
    for (int item = 1; item <= kItems; ++item) {
        game.market[item] = MarketSlot{padded(theme.itemName(item)), prices[item - 1]};
    }
    return game;
}

void add(std::vector<NamedFrame>& screens, std::string name) { screens.push_back({std::move(name), screenFrame()}); }

}  // namespace

std::vector<NamedFrame> typicalScreens() {
    openConsole();
    std::vector<NamedFrame> screens;
    RunContext run(kGravoltaTheme);
    // A reference, so the later changes to game are what the panel and board see through run.
    GameState& game = run.game;
    game = typicalGame(run.theme);

    showStatusPanel(run);
    add(screens, "status panel from blank");
    // Nothing is drawn since the last capture, which gives a step without changes.
    add(screens, "the same screen again");

    showPriceBoard(run);
    add(screens, "price board below the panel");

    setQuestionColours();
    locate(25, 1);
    printText("Will you B>uy, S>ell, or J>et? ");
    setCursorVisible(true);
    add(screens, "trade question, cursor shown");

    setNormalColours();
    printText("B");
    add(screens, "one key echoed");

    showStatusPanel(run);
    setQuestionColours();
    locate(25, 1);
    printText("How many do you buy? ");
    add(screens, "buy question on a fresh panel");

    setNormalColours();
    printText("2");
    add(screens, "typed digit 1");
    printText("0");
    add(screens, "typed digit 2");

    setCursorVisible(false);
    game.cash = 1640;
    game.freeSpace = 80;
    // Matches the keys echoed above: 2 and then 0 make the 20 held of item 5.
    game.holdings[5] = Holding{padded(run.theme.itemName(5)), 20};
    showPriceBoard(run);
    add(screens, "board after the purchase (cash, space, holding)");

    game.currentLocationName = std::string(run.theme.locationName(3));
    game.day = 3;
    game.year = 1996;
    showPriceBoard(run);
    add(screens, "next day at another place");

    locate(25, 1);
    printLine("A long message that makes the screen scroll");
    add(screens, "whole screen scrolled by one row");

    closeConsole();
    return screens;
}

}  // namespace kavelmir
