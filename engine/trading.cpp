#include "engine/trading.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"
#include "engine/state/stash.hpp"
#include "engine/travel.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// The bottom rows become the buy or sell prompt: the trade question is wiped
// (column 80 is left alone) and the prompt stands on row 24.
void showItemPrompt(const RunContext& run, Slot prompt) {
    locate(layout::kBottomRow, 1);
    printSpaces(kScreenColumns - 1);
    setQuestionColours();
    locate(layout::kItemPromptRow, 1);
    setCursorVisible(true);
    printText(themeText(run, prompt));
    setNormalColours();
}

// The place on the board a key picks: the entries are lettered from A on.
std::optional<int> boardPosition(Key key) {
    const char letter = key.asCharacter();
    if (letter >= 'A' && letter <= 'Z') {
        return letter - 'A' + 1;
    }
    return std::nullopt;
}

// Waits for a board letter whose item passes `acceptable`; nothing when the
// player presses Enter. Other keys, letters past the board and items that do
// not pass are ignored.
template <typename Acceptable>
std::optional<int> chooseItem(RunContext& run, Acceptable acceptable) {
    const GameState& game = run.game;
    for (;;) {
        const Key key = waitForKey().upperCased();
        if (key == keys::enter) {
            return std::nullopt;
        }
        const std::optional<int> position = boardPosition(key);
        if (position && *position <= static_cast<int>(game.todaySet.size())) {
            const int item = game.todaySet[static_cast<std::size_t>(*position - 1)];
            if (acceptable(item)) {
                return item;
            }
        }
    }
}

// How many of the chosen item, asked where the cursor stands: the most the
// player could deal in, between the question's two parts, and the amount
// typed after it (0 for none, Esc or nothing).
std::int32_t askQuantity(std::string_view lead, std::int32_t most, std::string_view question) {
    setQuestionColours();
    printText(lead);
    printText(numberText(most));
    printText(question);
    setNormalColours();
    return readAmount();
}

// One draw: the notoriety a deal adds.
void raiseHeat(RunContext& run, bool buying, std::int32_t units) {
    GameState& game = run.game;
    // Trades a day are unbounded, so the heat stops at its limit.
    game.heat = addSaturated<std::int16_t>(game.heat, floorOf(draw(run) * heatRange(buying, units)));
}

void buy(RunContext& run) {
    GameState& game = run.game;
    showItemPrompt(run, Slot::buy_prompt);
    const std::optional<int> chosen = chooseItem(run, [&](int item) { return game.market[item].price > 0; });
    if (!chosen) {
        return;
    }
    const int item = *chosen;
    const MarketSlot& slot = game.market[item];
    printText(trimmedRight(slot.name));
    locate(layout::kBottomRow, 1);
    const std::int32_t amount = askQuantity(" You can afford", game.cash / slot.price, ".  How many do you buy? ");

    // The cost is formed in 64 bits: a nine-digit amount at a surged price
    // would not fit in 32, and any amount that passes the space test fits.
    const std::int64_t cost = static_cast<std::int64_t>(amount) * slot.price;
    if (amount <= 0 || cost > game.cash || amount > game.freeSpace) {
        return;
    }
    game.cash = saturated<std::int32_t>(game.cash - cost);
    // The space test above means every unit fits; the holding is named after
    // the item, as the board names it.
    gainUpTo(game, item, amount);
    raiseHeat(run, true, amount);
}

void sell(RunContext& run) {
    GameState& game = run.game;
    showItemPrompt(run, Slot::sell_prompt);
    const std::optional<int> chosen = chooseItem(run, [&](int item) { return game.holdings[item].count > 0; });
    if (!chosen) {
        return;
    }
    const int item = *chosen;
    const Holding& holding = game.holdings[item];
    printText(trimmedRight(holding.name));
    locate(layout::kBottomRow, 1);
    const std::int32_t price = game.market[item].price;
    if (price <= 0) {  // only items on today's board can be chosen, so never
        return;
    }
    const std::int32_t amount = askQuantity(" You have", holding.count, ".  How many do you sell? ");
    if (amount <= 0 || amount > holding.count) {
        return;
    }
    game.cash = addSaturated<std::int32_t>(game.cash, static_cast<std::int64_t>(amount) * price);
    loseUpTo(game, item, amount);  // no more than is held, checked above
    raiseHeat(run, false, amount);
}

}  // namespace

TradeQuestion tradeQuestion(RunContext& run) {
    const GameState& game = run.game;
    TradeQuestion question{"Will you ", "J"};
    if (game.freeSpace > 0 && game.cash > 0) {
        question.text += "B>uy, ";
        question.keys += "B";
    }
    if (game.carried != 0) {
        question.text += "S>ell, ";
        question.keys += "S";
    }
    if (question.text.ends_with(", ")) {
        question.text += "or ";
    }
    question.text += "J>et? ";
    return question;
}

int heatRange(bool buying, std::int32_t units) {
    if (units <= 35) {
        return buying ? 2 : 3;
    }
    if (units <= 60) {
        return 5;
    }
    return 10;
}

Journey tradeMenu(RunContext& run) {
    const TradeQuestion question = tradeQuestion(run);
    setQuestionColours();
    locate(layout::kBottomRow, (kScreenColumns - static_cast<int>(question.text.size())) / 2);
    printText(question.text);
    const Key key = askKey(question.keys);
    Journey journey = Journey::stayed;
    if (key == Key::character('B')) {
        buy(run);
    } else if (key == Key::character('S')) {
        sell(run);
    } else {
        journey = travelMenu(run);
    }
    setCursorVisible(false);
    return journey;
}

}  // namespace kavelmir
