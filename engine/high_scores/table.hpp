#pragma once
// Where a result goes in the table, and putting it there.

#include <cstdint>
#include <optional>

#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

// The smallest place (1..20) whose entry scores below `netWorth`, or nothing.
// In a sorted table a new result thus goes below every entry that scores as
// much or more: of two equal results the older stays above. The table is
// taken as it stands; nothing assumes it is sorted.
[[nodiscard]] std::optional<int> findHighScorePlace(const HighScoreTable& table, std::int32_t netWorth);

// Moves the entries from `place` on down by one (the 20th drops out) and
// puts `entry` at `place` (1..20). Any other place is a caller's mistake,
// which ends the program in every build.
void insertHighScore(HighScoreTable& table, int place, const HighScoreEntry& entry);

}  // namespace kavelmir
