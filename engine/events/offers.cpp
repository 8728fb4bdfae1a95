// Events that ask the player something: a weapon or more carrying space for
// sale, and the dare.

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/draws.hpp"
#include "engine/events/kinds.hpp"
#include "engine/game_state.hpp"
#include "engine/money.hpp"
#include "engine/status_panel.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr std::string_view kWeaponLetters = "B3RS";
constexpr std::size_t kMostWeapons = 4;
constexpr std::int16_t kSpacePerWeapon = 4;
constexpr std::int16_t kSpaceBought = 20;

Slot weaponName(char letter) {
    switch (letter) {
    case 'B': return Slot::gun_name_b;
    case '3': return Slot::gun_name_3;
    case 'R': return Slot::gun_name_r;
    default: return Slot::gun_name_s;
    }
}

// One of the weapons not yet owned. A single draw picks B or S one time in
// six and 3 or R one time in three; a letter already owned is drawn again.
char unownedWeapon(const GameState& game) {
    for (;;) {
        const char letter = kWeaponLetters[static_cast<std::size_t>(floorOf(draw() * 3 + 1.5) - 1)];
        if (game.guns.find(letter) == std::string::npos) {
            return letter;
        }
    }
}

// The yes or no to the question just printed; the key is not echoed.
bool answersYes() { return askKey("YN") == "Y"; }

}  // namespace

void offerWeapon(GameState& game) {
    const std::int32_t price = floorOf(draw() * 125 + 375);
    if (game.guns.size() >= kMostWeapons || price > game.cash || game.freeSpace <= 3) {
        return;
    }
    showStatusPanel(game);
    const char letter = unownedWeapon(game);
    setQuestionColours();
    printText(" Would you like to buy a ");
    printText(themeText(weaponName(letter)));
    printText(" for $");
    printText(plainDigits(price));
    printText("? ");
    if (answersYes()) {
        game.cash -= price;
        game.guns += letter;
        game.freeSpace = saturated<std::int16_t>(game.freeSpace - kSpacePerWeapon);
    }
}

void offerSpace(GameState& game) {
    const std::int32_t price = roundedOf(draw() * 120 + 200);
    if (price > game.cash) {
        return;
    }
    showStatusPanel(game);
    setQuestionColours();
    printText(themeText(Slot::capacity_offer));
    printText(plainDigits(price));
    printText("? ");
    if (answersYes()) {
        game.cash -= price;
        // Space can be bought any number of times; it stops at the 16-bit limit.
        game.freeSpace = saturated<std::int16_t>(game.freeSpace + kSpaceBought);
    }
}

// Taking the dare is the end of the game; refusing it leaves no trace.
void putDare(GameState& game) {
    showStatusPanel(game);
    printLine(themeText(Slot::dare_line));
    setQuestionColours();
    printText(themeText(Slot::dare_prompt));
    if (!answersYes()) {
        return;
    }
    printLine("Y");
    printLine();
    printLine(themeText(Slot::dare_result1));
    printLine(themeText(Slot::dare_result2));
    pressSpaceToContinue();
    game.gameOver = true;
}

}  // namespace kavelmir
