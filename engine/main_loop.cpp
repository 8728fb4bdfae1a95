#include "engine/main_loop.hpp"

#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/daily_turn.hpp"
#include "engine/draws.hpp"
#include "engine/game_state.hpp"
#include "engine/high_scores.hpp"
#include "engine/intro.hpp"
#include "engine/status_panel.hpp"
#include "engine/trading.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr int kLastDay = 31;

// The days of one game: each starts with the daily turn and ends with a
// journey; an encounter that ends the game skips the day's trading.
void playDays(GameState& game) {
    for (;;) {
        runDailyTurn(game);
        if (game.gameOver) {
            return;
        }
        do {
            showPriceBoard(game);
            tradeMenu(game);
        } while (!game.travelled);
        const int day = advanceDate(game);
        if (day > kLastDay || game.gameOver) {
            return;
        }
    }
}

// "Play again?" on the bottom row; true for Y. The answer is not echoed.
bool askPlayAgain() {
    locate(25, 34);
    setCursorVisible(true);
    setQuestionColours();
    printText("Play again?");
    const std::string key = waitForKeyIn("YN");
    setCursorVisible(false);
    return key == "Y";
}

}  // namespace

int runProgram(const Theme& theme, std::optional<std::uint32_t> randomState) {
    GameState game;
    return runProgram(game, theme, randomState);
}

int runProgram(GameState& game, const Theme& theme, std::optional<std::uint32_t> randomState) {
    try {
        useTheme(theme);
        seedRandom(timeOfDay());  // the run's only seeding: every game draws from one sequence
        if (randomState) {
            setRandomState(*randomState);
        }
        openConsole();
        loadHighScores();
        for (;;) {
            if (game.location == 0) {  // only before the first game of the run
                showIntro();
            }
            newGame(game);
            playDays(game);
            finishGame(game);
            game.gameOver = !askPlayAgain();
            if (game.gameOver) {
                closeConsole();
                return 0;
            }
        }
    } catch (const ProgramStop& stop) {
        return stop.status;
    }
}

void newGame(GameState& game) {
    game.firstDay = true;
    game.freeSpace = 100;
    game.carried = 0;
    game.heat = 0;
    game.health = 100;
    game.bank = 0;
    game.debt = 5000;
    game.guns.clear();
    game.cash = 2000;
    game.location = 1;

    const std::int32_t year = roundedOf(draw() * 49 + 1950);
    game.dateText = "12-01-" + std::to_string(year);

    // The data lines are read afresh for every game.
    for (int location = 1; location <= kLocations; ++location) {
        game.locationNames[location] = std::string(locationName(location));
    }
    for (int item = 1; item <= kItems; ++item) {
        CatalogueItem& row = game.catalogue[item];
        const CatalogueNumbers& numbers = kCatalogueNumbers.at(static_cast<std::size_t>(item - 1));
        row.name = fixedField(itemName(item), kNameWidth);
        row.basePrice = numbers.basePrice;
        row.spread = numbers.spread;
        row.surgeFlag = numbers.surgeFlag;
        row.floodFlag = numbers.floodFlag;
        game.holdings[item].count = 0;
    }
}

int advanceDate(GameState& game) {
    // Characters 4 and 5 of "12-dd-yyyy" are the day.
    const int day = (game.dateText.at(3) - '0') * 10 + (game.dateText.at(4) - '0') + 1;
    if (day <= kLastDay) {
        game.dateText[3] = static_cast<char>('0' + day / 10);
        game.dateText[4] = static_cast<char>('0' + day % 10);
    }
    return day;
}

}  // namespace kavelmir
