#pragma once
// The high-score screen at the end of a game.

#include <cstdint>
#include <optional>

#include "engine/state/high_score_entry.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

// The table on a blue screen, one row per entry with a score above 0. The
// entry just made (`newPlace`) stands out in bright white; without one the
// player's own result follows the table, marked with the theme's you_marker.
void showHighScoreScreen(const Theme& theme, const HighScoreTable& table, std::optional<int> newPlace,
                         std::int32_t netWorth, bool died);

}  // namespace kavelmir
