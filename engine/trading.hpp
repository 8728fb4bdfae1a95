#pragma once
// The price board's one action: buy, sell, or the travel menu.

#include <cstdint>
#include <string>

#include "engine/travel.hpp"

namespace kavelmir {

struct RunContext;

// One action on the price board: buy, sell, or the travel menu; only a
// journey elsewhere ends the day's trading.
Journey tradeMenu(RunContext& run);

// The trade question as it stands for the player's cash, space and goods,
// and the keys it accepts.
struct TradeQuestion {
    std::string text;
    std::string keys;
};
[[nodiscard]] TradeQuestion tradeQuestion(RunContext& run);

// The notoriety a deal of `units` can add: the heat rises by a whole number
// from 0 to one below this.
[[nodiscard]] int heatRange(bool buying, std::int32_t units);

}  // namespace kavelmir
