#pragma once
// The run's table against its file: read at the start, checked that a save
// could write it, and saved into when a result enters it. A file the game
// cannot use stops the program with a message that names it; while another
// program holds the file the game waits, and after about a second says so
// on the screen.

#include <optional>
#include <string>

#include "engine/files/players_path.hpp"
#include "engine/high_scores/file/score_file.hpp"
#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

struct RunContext;

// Reads the run's file once at the start of a run (creating it empty when
// missing) into the run's table.
void loadHighScores(RunContext& run);

// Right after: stops the program before its first game when a save could not
// write the table there (a read-only file, a FIFO, a device, a huge file).
void checkHighScoresCanBeSaved(RunContext& run);

struct MergedHighScores {
    bool heldByAnother = false;         // a brief wait gave up: nothing was done
    HighScoreTable table;               // the file's table (or `fallback`) with the entry placed
    std::optional<int> place;           // where the entry went, 1..20; nothing: no place, file untouched
    std::optional<std::string> keptAs;  // where the bytes of a file of another length were kept
};

// A save: reads the file's table (`fallback` when its length is not 920),
// places `entry` in it by the usual rule and writes it back, all under the
// file's exclusive lock (score_file.hpp).
[[nodiscard]] MergedHighScores mergeIntoScoreFile(const std::string& path, FilePlace& place,
                                                  const HighScoreTable& fallback, const HighScoreEntry& entry,
                                                  LockWait wait);

struct SavedHighScore {
    std::optional<int> place;           // 1..20, or nothing when the entry no longer finds one
    std::optional<std::string> keptAs;  // where the bytes of a file that held no table were kept
};

// Puts this game's entry into the table as the file holds it now (another
// program may have added entries since this one loaded it) and writes the
// table back. The run's table becomes that merged table; the result tells
// the entry's place in it.
SavedHighScore saveHighScores(RunContext& run, const HighScoreEntry& entry);

}  // namespace kavelmir
