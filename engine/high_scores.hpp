#pragma once
// The twenty best results of all games played in this directory, kept in
// kavelmir.sco (shared by both programs).

#include <optional>
#include <string>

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

struct SavedHighScore {
    std::optional<int> place;           // 1..20, or nothing when the entry no longer finds one
    std::optional<std::string> keptAs;  // where the bytes of a file that held no table were kept
};

// Puts this game's entry into the table as the file holds it now (another
// program may have added entries since this one loaded it) and writes the
// table back. The run's table becomes that merged table; the result tells
// the entry's place in it. While another program holds the file the game
// waits, and after about a second says so on the screen.
SavedHighScore saveHighScores(const HighScoreEntry& entry);

}  // namespace kavelmir
