/*
 * Sets the game record to its first-day values in place, joining the theme's names to the fixed
 * catalogue numbers, and formats its date. The start sets the day to 1, which is what makes
 * dateText return a date instead of an empty string.
 */
#include "engine/state/game_state.hpp"

#include <cstddef>
#include <cstdio>

#include "console/format.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

void startNewGame(GameState& game, const Theme& theme) {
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
    game.day = 1;
    for (int location = 1; location <= kLocations; ++location) {
        game.locationNames[location] = std::string(theme.locationName(location));
    }
    for (int item = 1; item <= kItems; ++item) {
        CatalogueItem& row = game.catalogue[item];
        // Items count from 1 and these rows from 0.
        const CatalogueNumbers& numbers = kCatalogueNumbers.at(static_cast<std::size_t>(item - 1));
        row.name = fixedField(theme.itemName(item), kNameWidth);
        row.basePrice = numbers.basePrice;
        row.spread = numbers.spread;
        row.surgeFlag = numbers.surgeFlag;
        row.floodFlag = numbers.floodFlag;
        game.holdings[item].count = 0;
    }
}

std::string dateText(const GameState& game) {
    if (game.day == 0) {
        return {};
    }
    char text[16];
    // The remainders cap the digits: day 5 of 1987 gives "12-05-1987", ten characters and a
    // terminator in the 16 available.
    std::snprintf(text, sizeof text, "12-%02d-%04d", game.day % 100, game.year % 10000);
    return text;
}

}  // namespace kavelmir
