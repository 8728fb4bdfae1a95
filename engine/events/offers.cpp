// Events that ask the player something: a weapon or more carrying space for
// sale, and the dare.

#include <array>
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
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// The guns in the order the offer's draw picks them.
constexpr std::array<Gun, kGunKinds> kGunsInDrawOrder = {Gun::letterB, Gun::letter3, Gun::letterR, Gun::letterS};
constexpr std::int16_t kSpacePerWeapon = 4;
constexpr std::int16_t kSpaceBought = 20;

Slot weaponName(Gun gun) {
    switch (gun) {
    case Gun::letterB: return Slot::gun_name_b;
    case Gun::letter3: return Slot::gun_name_3;
    case Gun::letterR: return Slot::gun_name_r;
    case Gun::letterS: return Slot::gun_name_s;
    }
    return Slot::gun_name_s;
}

// One of the guns not yet owned. A single draw picks B or S one time in six
// and 3 or R one time in three; a gun already owned is drawn again.
Gun unownedWeapon(RunContext& run) {
    const GameState& game = run.game;
    for (;;) {
        const Gun gun = kGunsInDrawOrder[static_cast<std::size_t>(floorOf(draw(run) * 3 + 1.5) - 1)];
        if (!game.guns.has(gun)) {
            return gun;
        }
    }
}

// The yes or no to the question just printed; the key is not echoed.
bool answersYes() { return askKey("YN") == Key::character('Y'); }

}  // namespace

void offerWeapon(RunContext& run) {
    GameState& game = run.game;
    const std::int32_t price = floorOf(draw(run) * 125 + 375);
    if (game.guns.count() >= static_cast<int>(kGunKinds) || price > game.cash || game.freeSpace <= 3) {
        return;
    }
    showStatusPanel(run);
    const Gun gun = unownedWeapon(run);
    setQuestionColours();
    printText(" Would you like to buy a ");
    printText(themeText(run, weaponName(gun)));
    printText(" for $");
    printText(plainDigits(price));
    printText("? ");
    if (answersYes()) {
        game.cash -= price;
        game.guns.add(gun);
        game.freeSpace = saturated<std::int16_t>(game.freeSpace - kSpacePerWeapon);
    }
}

void offerSpace(RunContext& run) {
    GameState& game = run.game;
    const std::int32_t price = roundedOf(draw(run) * 120 + 200);
    if (price > game.cash) {
        return;
    }
    showStatusPanel(run);
    setQuestionColours();
    printText(themeText(run, Slot::capacity_offer));
    printText(plainDigits(price));
    printText("? ");
    if (answersYes()) {
        game.cash -= price;
        // Space can be bought any number of times; it stops at the 16-bit limit.
        game.freeSpace = saturated<std::int16_t>(game.freeSpace + kSpaceBought);
    }
}

// Taking the dare is the end of the game; refusing it leaves no trace.
Outcome putDare(RunContext& run) {
    showStatusPanel(run);
    printLine(themeText(run, Slot::dare_line));
    setQuestionColours();
    printText(themeText(run, Slot::dare_prompt));
    if (!answersYes()) {
        return Outcome::goesOn;
    }
    printLine("Y");
    printLine();
    printLine(themeText(run, Slot::dare_result1));
    printLine(themeText(run, Slot::dare_result2));
    pressSpaceToContinue();
    return Outcome::gameOver;
}

}  // namespace kavelmir
