#pragma once
// The twenty best results of all games played in this directory, kept in
// kavelmir.sco (shared by both programs).

#include <optional>

#include "engine/high_scores/entry.hpp"

namespace kavelmir {

struct GameState;

// The table of this run.
HighScoreTable& highScores();

// Reads the file once at the start of a run (creating it empty when missing).
void loadHighScores();

// The end of a game: net worth (it replaces the cash), place, name, the file,
// and the table on screen.
void finishGame(GameState& game);

// Puts this game's entry into the table as the file holds it now (another
// program may have added entries since this one loaded it) and writes the
// table back. The run's table becomes that merged table; the result is the
// entry's place in it (1..20), or nothing when it no longer finds one.
std::optional<int> saveHighScores(const HighScoreEntry& entry);

}  // namespace kavelmir
