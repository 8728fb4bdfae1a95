#pragma once
// The high-score file (kavelmir.sco in the current directory unless the
// program names another; every function takes its path): 920 bytes, no
// header. Both programs
// may run at once from one directory, so every access holds a lock on the
// file: shared for reading, exclusive for the read-merge-write of a save.
// The file is opened, used and closed within each read or save, and reached
// only as file_access.hpp allows (the player's own links, nobody else's).

#include <optional>
#include <string>

#include "engine/files/players_path.hpp"
#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

// A failing file operation: `message` names the file and the reason
// ("kavelmir.sco: Permission denied"). The file is already closed (and its
// lock released) when this reaches the caller, so that a program stopped
// with a message on its screen does not hold up the other.
struct ScoreFileError {
    std::string message;
    // The file's place is the trouble (a directory the player may not write
    // to, somebody else's link, a file that cannot hold a table), so that a
    // different place named with --score-file would help.
    bool elsewhereHelps = false;
};

// Each of these but the look from the command line reaches the file in the
// directory `place` holds, once it holds one: the first of them walks the
// path and `place` keeps the directory it found, so that the saves of a run
// go where its start found the file, even when the directory was renamed
// since, and never through a link put in its place.

// While another program holds the file (it is saving, or it is something
// else that has locked it) each of these waits for it; after about a second
// of waiting a game says so on its screen, a look from the command line on
// standard error.

// The table at the start of a game: the file is created empty when missing,
// and one that can only be read will do. Nothing when its length is not 920.
[[nodiscard]] std::optional<HighScoreTable> readScoreFile(const std::string& path, FilePlace& place);

struct MergedHighScores {
    HighScoreTable table;               // the file's table (or `fallback`) with the entry placed
    std::optional<int> place;           // where the entry went, 1..20; nothing: no place, file untouched
    std::optional<std::string> keptAs;  // where the bytes of a file of another length were kept
};

// A save: reads the file's table (`fallback` when its length is not 920),
// places `entry` in it by the usual rule and writes the 920 bytes from the
// first byte, then syncs it to the disk. A file of another length that holds
// any bytes at all is first kept aside (kept_copy.hpp) and then cut to the
// 920 bytes of the table, so the next start reads it again; one larger than
// a kept copy may be is not touched at all.
[[nodiscard]] MergedHighScores mergeIntoScoreFile(const std::string& path, FilePlace& place,
                                                  const HighScoreTable& fallback, const HighScoreEntry& entry);

// The same read for a look at the table outside a game: the file is only
// ever opened for reading, so a missing file stays missing and nothing on
// the disk changes. Nothing when there is no file or its length is not 920;
// a directory in its place is an error, as for a game.
[[nodiscard]] std::optional<HighScoreTable> peekScoreFile(const std::string& path);

// At the start, after the read: fails when a save could not write the table
// into what is there now (a read-only file, a FIFO, a device, a file too
// large to be kept aside), so that the player learns it before the game
// rather than after it. Changes nothing.
void checkScoreFileWritable(const std::string& path, FilePlace& place);

}  // namespace kavelmir
