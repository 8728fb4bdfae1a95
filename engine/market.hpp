#pragma once

namespace kavelmir {
struct RunContext;

// Draws today's offers and prices, with the surge and flood messages.
void drawMarket(RunContext& run);

}  // namespace kavelmir
