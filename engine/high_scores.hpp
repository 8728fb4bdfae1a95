#pragma once
// The twenty best results of all games played with one high-score file
// (kavelmir.sco in the current directory unless the program names another;
// shared by both programs). The run holds the table and the file's path.
// The one header of the table for the rest of the game: the end of a game
// here, the start's read and check (run_table.hpp) and the look from the
// command line (listing.hpp). The table's helpers are in high_scores/, its
// file's handling in high_scores/file/, which draws and prints nothing.

#include "engine/high_scores/listing.hpp"
#include "engine/high_scores/run_table.hpp"
#include "engine/state/high_score_entry.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

struct RunContext;

// The end of a game, which ended as `end`: net worth (it replaces the cash),
// its check on the tape, place, name, the file, and the table on screen; the
// run keeps what the game came to.
void finishGame(RunContext& run, GameEnd end = GameEnd::days);

}  // namespace kavelmir
