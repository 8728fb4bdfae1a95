#pragma once
// The name of a new entry in the table, and the entry made of it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

struct RunContext;

// Asks for the name below the table's congratulations; the answer is typed
// in blue, the theme's anonymous name when none is given.
[[nodiscard]] std::string askHighScoreName(const RunContext& run);

// A replay asks nobody: where the name was asked it says that nothing is
// saved, and the name comes as it was typed, from the recording.
[[nodiscard]] std::string replayHighScoreName(const RunContext& run);

// The entry for the table: the name and the run's date ("12-24-2026") in
// their fields, the net worth as the score, and -1 in `dead` when the player
// died.
[[nodiscard]] HighScoreEntry makeHighScoreEntry(std::string_view name, std::int32_t netWorth, bool died,
                                                std::string_view date);

}  // namespace kavelmir
