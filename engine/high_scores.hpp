#pragma once
// The twenty best results of all games played with one high-score file
// (kavelmir.sco in the current directory unless the program names another;
// shared by both programs). The run holds the table and the file's path.

#include <optional>
#include <string>

#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

struct RunContext;

// Reads the run's file once at the start of a run (creating it empty when
// missing) into the run's table.
void loadHighScores(RunContext& run);

// Right after: stops the program before its first game when a save could not
// write the table there (a read-only file, a FIFO, a device, a huge file).
void checkHighScoresCanBeSaved(const RunContext& run);

// The end of a game: net worth (it replaces the cash), place, name, the file,
// and the table on screen.
void finishGame(RunContext& run);

struct SavedHighScore {
    std::optional<int> place;           // 1..20, or nothing when the entry no longer finds one
    std::optional<std::string> keptAs;  // where the bytes of a file that held no table were kept
};

// Puts this game's entry into the table as the file holds it now (another
// program may have added entries since this one loaded it) and writes the
// table back. The run's table becomes that merged table; the result tells
// the entry's place in it. While another program holds the file the game
// waits, and after about a second says so on the screen.
SavedHighScore saveHighScores(RunContext& run, const HighScoreEntry& entry);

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
