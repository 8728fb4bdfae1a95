#include "engine/market.hpp"

#include <algorithm>
#include <cstdint>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

bool offeredToday(RunContext& run, int item) {
    const GameState& game = run.game;
    return std::find(game.todaySet.begin(), game.todaySet.end(), item) != game.todaySet.end();
}

// 6 to 11 different items; a number drawn twice is drawn again.
void pickOffers(RunContext& run) {
    GameState& game = run.game;
    const std::int32_t wanted = floorOf(draw(run) * 6) + 6;
    game.todaySet.clear();
    while (static_cast<int>(game.todaySet.size()) < wanted) {
        const auto item = static_cast<std::int16_t>(floorOf(draw(run) * kItems) + 1);
        if (!offeredToday(run, item)) {
            game.todaySet.push_back(item);
        }
    }
    // The board letters the offers in catalogue order, and trading maps a
    // letter back through this list, so it has to be ascending.
    std::sort(game.todaySet.begin(), game.todaySet.end());
}

void announceSurge(RunContext& run, const CatalogueItem& item) {
    showStatusPanel(run);
    const bool bust = floorOf(draw(run) * 4) == 1;
    printText(themeText(run, bust ? Slot::spike_bust_lead : Slot::spike_demand_lead));
    printText(trimmedRight(item.name));
    printLine(themeText(run, bust ? Slot::spike_bust_tail : Slot::spike_demand_tail));
    pressSpaceToContinue();
}

void announceFlood(RunContext& run, int item) {
    showStatusPanel(run);
    switch (item) {
    case 1: printLine(themeText(run, Slot::flood_item1)); break;
    case 3: printLine(themeText(run, Slot::flood_item3)); break;
    case 5: printLine(themeText(run, Slot::flood_item5)); break;
    case 12:
        printLine(themeText(run, Slot::flood_item12_a));
        printLine(themeText(run, Slot::flood_item12_b));
        break;
    default: break;  // other items have no flood line of their own
    }
    pressSpaceToContinue();
}

// Today's price of an offered item, with its surge or flood; the draws come
// in a fixed order: price, surge test, then message and multiplier, or flood
// test and (on a flood) divisor.
std::int32_t priceOffer(RunContext& run, int number) {
    const GameState& game = run.game;
    const CatalogueItem& item = game.catalogue[number];
    std::int32_t price = item.basePrice + roundedOf(draw(run) * item.spread);
    const bool surges = floorOf(draw(run) * 10) == 1 && item.surgeFlag != 0;
    if (surges) {
        announceSurge(run, item);
        price += item.spread * roundedOf(draw(run) * 5 + 2);  // 2 to 7 spreads more
        return price;
    }
    const bool floods = floorOf(draw(run) * 10) == 1 && item.floodFlag != 0;
    if (floods) {
        announceFlood(run, number);
        price /= roundedOf(draw(run) * 5 + 3);  // a divisor from 3 to 8
        price = std::max(price, std::int32_t{1});
    }
    return price;
}

}  // namespace

void drawMarket(RunContext& run) {
    GameState& game = run.game;
    pickOffers(run);
    for (int item = 1; item <= kItems; ++item) {
        MarketSlot& slot = game.market[item];
        if (!offeredToday(run, item)) {
            slot.price = 0;
            continue;
        }
        slot.price = priceOffer(run, item);
        slot.name = game.catalogue[item].name;
    }
    showStatusPanel(run);
}

}  // namespace kavelmir
