#pragma once
// The twenty best results of all games played with one high-score file
// (kavelmir.sco in the current directory unless the program names another;
// shared by both programs). The run holds the table and the file's path.

#include <optional>
#include <string>

#include "engine/high_scores/run_table.hpp"
#include "engine/state/high_score_entry.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

struct RunContext;

// The end of a game, which ended as `end`: net worth (it replaces the cash),
// its check on the tape, place, name, the file, and the table on screen; the
// run keeps what the game came to.
void finishGame(RunContext& run, GameEnd end = GameEnd::days);

// The table as the file holds it now, as text for a terminal or a pipe,
// outside a game and without the console: one line for each entry shown,
// laid out as on the table screen, or "no high scores yet" when none would be
// shown (no file, a file of the wrong length, no score above 0). The file is
// read under the same shared lock as at a game's start, but never created or
// changed.
struct HighScoreListing {
    std::string text;
    std::optional<std::string> error;  // the file could not be read: why, naming it; `text` is empty
};
[[nodiscard]] HighScoreListing listHighScores(const std::string& scoreFile);

}  // namespace kavelmir
