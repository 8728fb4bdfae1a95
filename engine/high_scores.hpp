#pragma once
// The twenty best results of all games played in this directory, kept in
// kavelmir.sco (shared by both programs).

#include <optional>
#include <string>

#include "engine/high_scores/entry.hpp"
// The file's place (useScoreFile, scoreFilePath), which a program may set
// before the first read.
#include "engine/high_scores/score_file.hpp"

namespace kavelmir {

struct GameState;

// The table of this run.
HighScoreTable& highScores();

// Reads the file once at the start of a run (creating it empty when missing).
void loadHighScores();

// Right after: stops the program before its first game when a save could not
// write the table there (a read-only file, a FIFO, a device, a huge file).
void checkHighScoresCanBeSaved();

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
[[nodiscard]] HighScoreListing listHighScores();

}  // namespace kavelmir
