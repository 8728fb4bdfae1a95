// The day's market: which items, at what prices, and the surge and flood
// messages with their pauses.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "console/scripted/controls.hpp"
#include "engine/market.hpp"
#include "engine/state/draws.hpp"
#include "support/encounter_fixture.hpp"
#include "support/game_fixture.hpp"
#include "support/random_search.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

struct PriceRange {
    std::int32_t low;
    std::int32_t high;
};

struct ItemPrices {
    PriceRange normal;
    std::optional<PriceRange> surged;
    std::optional<PriceRange> flooded;
};

// What the catalogue's numbers allow, item by item.
const ItemPrices kPrices[] = {
    {{1000, 4500}, std::nullopt, PriceRange{125, 1500}},
    {{15000, 30000}, PriceRange{45000, 135000}, std::nullopt},
    {{450, 1350}, std::nullopt, PriceRange{56, 450}},
    {{5000, 14000}, PriceRange{23000, 77000}, std::nullopt},
    {{10, 60}, std::nullopt, PriceRange{1, 20}},
    {{1500, 4500}, std::nullopt, std::nullopt},
    {{500, 1300}, PriceRange{2100, 6900}, std::nullopt},
    {{1000, 3500}, std::nullopt, std::nullopt},
    {{200, 700}, std::nullopt, std::nullopt},
    {{600, 1350}, std::nullopt, std::nullopt},
    {{70, 250}, PriceRange{430, 1510}, std::nullopt},
    {{300, 900}, std::nullopt, PriceRange{37, 300}},
};

bool within(std::int32_t price, const std::optional<PriceRange>& range) {
    return range && price >= range->low && price <= range->high;
}

class Market : public GameTest {
protected:
    // Draws the market and answers every pause.
    void drawAnsweringPauses() {
        scripted::reset();
        keys(std::vector<std::string>(12, " "));
        drawMarket(run);
    }

    // A state whose market stops at its first message with `row19` on row 19.
    std::uint32_t stateWithFirstMessage(const std::string& row19, const std::string& row20 = {}) {
        const auto state = findRandomState(run.random, [&] {
            bool paused = false;
            try {
                drawMarket(run);
            } catch (const scripted::KeysExhausted&) {
                paused = true;
            }
            return paused && trimmedRow(19) == row19 && trimmedRow(20) == row20;
        });
        EXPECT_TRUE(state.has_value()) << row19;
        return state.value_or(0);
    }

    static std::string trimmedRow(int row) {
        std::string text = screenRow(row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

TEST_F(Market, OffersSixToElevenItemsInCatalogueOrderAtPricesTheCatalogueAllows) {
    std::set<std::size_t> counts;
    for (std::uint32_t state = 7; state < (1U << 24); state += 8191) {
        setRandomState(run.random, state);
        drawAnsweringPauses();
        const auto& offers = game.todaySet;
        counts.insert(offers.size());
        ASSERT_GE(offers.size(), 6U);
        ASSERT_LE(offers.size(), 11U);
        ASSERT_TRUE(std::is_sorted(offers.begin(), offers.end()));
        ASSERT_EQ(std::adjacent_find(offers.begin(), offers.end()), offers.end());
        for (int item = 1; item <= kItems; ++item) {
            const std::int32_t price = game.market[item].price;
            const bool offered = std::find(offers.begin(), offers.end(), item) != offers.end();
            if (!offered) {
                ASSERT_EQ(price, 0) << "item " << item << " state " << state;
                continue;
            }
            const ItemPrices& allowed = kPrices[item - 1];
            ASSERT_TRUE(within(price, allowed.normal) || within(price, allowed.surged) ||
                        within(price, allowed.flooded))
                << "item " << item << " at " << price << " state " << state;
            ASSERT_EQ(game.market[item].name, game.catalogue[item].name);
        }
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{6, 7, 8, 9, 10, 11}));
}

TEST_F(Market, ADayWithoutEventsShowsOnlyTheFreshPanel) {
    const auto state = findRandomState(run.random, [&] {
        try {
            drawMarket(run);
            return true;
        } catch (const scripted::KeysExhausted&) {
            return false;
        }
    });
    ASSERT_TRUE(state.has_value());
    setRandomState(run.random, *state);
    drawMarket(run);  // no key queued: a pause would end the test here
    for (int row = 19; row <= 25; ++row) {
        EXPECT_EQ(screenRow(row), std::string(80, ' ')) << row;
    }
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(Market, SurgeNamesTheItemWithoutItsPaddingAndPausesBeforeThePriceShootsUp) {
    // gravolta stores item 2 as "Shocks " with a blank of its own.
    setRandomState(run.random, stateWithFirstMessage(" Addicts are buying Shocks at outrageous prices!"));
    for (MarketSlot& slot : game.market.rows) {
        slot.price = 0;  // as the day's turn leaves them
    }
    untilKeysRunOut([&] { drawMarket(run); });

    EXPECT_EQ(screenRow(25), paddedRow("Press SPACE to continue", 29));
    EXPECT_EQ(cellColours(19, 1, 1), "07");
    EXPECT_EQ(game.market[2].price, 0);  // priced only after the pause

    setRandomState(run.random, stateWithFirstMessage(" Addicts are buying Shocks at outrageous prices!"));
    drawAnsweringPauses();
    EXPECT_TRUE(within(game.market[2].price, kPrices[1].surged)) << game.market[2].price;
}

// A surge adds 2 to 7 spreads, the draw rounded, not floored: a draw that
// makes the multiplier 4.5 to 5 adds five spreads, not four. The market
// stops at the surge's pause, where the next draw is the multiplier.
TEST_F(Market, SurgeMultiplierIsRoundedNotFloored) {
    const std::string message = " Addicts are buying Shocks at outrageous prices!";
    std::uint32_t atPause = 0;
    const auto start = findRandomState(run.random, [&] {
        try {
            drawMarket(run);
        } catch (const scripted::KeysExhausted&) {
            atPause = run.random.state;
            const double multiplier = draw(run) * 5 + 2;
            return trimmedRow(19) == message && multiplier > 4.5 && multiplier < 5;
        }
        return false;
    });
    ASSERT_TRUE(start.has_value());
    // Before the pause came the item's price, its surge test and the message's.
    const auto atPriceDraw = findRandomState(run.random, [&] {
        for (int i = 0; i < 3; ++i) {
            (void)rnd(run.random);
        }
        return run.random.state == atPause;
    });
    ASSERT_TRUE(atPriceDraw.has_value());
    setRandomState(run.random, *atPriceDraw);
    const CatalogueItem& item = game.catalogue[2];
    const std::int32_t unsurged = item.basePrice + roundDraw(run.random, item.spread);

    setRandomState(run.random, *start);
    drawAnsweringPauses();
    EXPECT_EQ(game.market[2].price, unsurged + 5 * item.spread);
}

// The other messages of the day and the prices they leave: a bust, the
// surge's second pair of texts, raises the price as much; a flood cuts it,
// with two lines for item 12 and never below $1 for item 5, the cheapest.
TEST_F(Market, BustAndFloodMessagesAndThePricesTheyLeave) {
    struct Case {
        const char* name;
        std::string row19;
        std::string row20;
        int item;
        std::optional<PriceRange> prices;
    };
    const Case cases[] = {
        {"bust of item 4", " Cops made a big Tires bust!  Prices are outrageous!", "", 4, kPrices[3].surged},
        {"flood of item 12", " Dirtbikes rule! Lets go riding!", " Wheeeeeeeeeeeeeeeeeeeeeeeeeee!", 12,
         kPrices[11].flooded},
        {"flood of item 5", " Gnarly! Forks are on sale today!", "", 5, kPrices[4].flooded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRandomState(run.random, stateWithFirstMessage(c.row19, c.row20));
        drawAnsweringPauses();
        EXPECT_TRUE(within(game.market[c.item].price, c.prices)) << game.market[c.item].price;
    }
}

}  // namespace

}  // namespace kavelmir
