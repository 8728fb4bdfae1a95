#pragma once
// The high-score file (kavelmir.sco in the current directory unless the
// program names another; every function takes its path): 920 bytes, no
// header. Both programs may run at once from one directory, so every access
// holds a lock on the file: shared for reading, exclusive for the
// read-merge-write of a save.
// The file is opened, used and closed within each read or save, and reached
// only as file_access.hpp allows (the player's own links, nobody else's).

#include <sys/types.h>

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

// Every step that locks the file waits for a program that holds it (it is
// saving, or it is something else that has locked it) as `wait` says. After
// about a second a brief wait gives up, having done nothing, and says so:
// the caller tells the player and takes the step again, waiting as long as
// it takes. Nothing here draws or prints.
enum class LockWait {
    briefly,    // about a second, trying at every tick
    untilFree,  // as long as it takes (Ctrl+C ends it like any other wait)
};

struct ScoreFileRead {
    bool heldByAnother = false;           // a brief wait gave up: nothing was read
    std::optional<HighScoreTable> table;  // nothing when the file's length is not 920
};

// The table at the start of a game: the file is created empty when missing,
// and one that can only be read will do.
[[nodiscard]] ScoreFileRead readScoreFile(const std::string& path, FilePlace& place, LockWait wait);

// The same read for a look at the table outside a game: the file is only
// ever opened for reading, so a missing file stays missing and nothing on
// the disk changes. No table also when there is no file; a directory in its
// place is an error, as for a game.
[[nodiscard]] ScoreFileRead peekScoreFile(const std::string& path, LockWait wait);

// A save, from the lock to the close: the file held for this program alone
// (an exclusive lock) while its table is read, changed by the caller and
// written back, so that no entry of another program's is lost.
struct ScoreFileSave {
    bool heldByAnother = false;           // a brief wait gave up: nothing was opened
    std::optional<HighScoreTable> table;  // what the file holds, nothing when its length is not 920
    std::string path;
    OpenedPath file;  // open and locked
    off_t length = 0;
    bool regular = true;   // a plain file, not a device or a FIFO behind a link
    bool seekable = true;  // not a FIFO or a socket, which have no first byte to write from
};

[[nodiscard]] ScoreFileSave startScoreFileSave(const std::string& path, FilePlace& place, LockWait wait);

// Writes the 920 bytes of `table` from the first byte and syncs them. A file
// of another length that holds any bytes at all is first kept aside
// (kept_copy.hpp) and then cut to the 920 bytes of the table, so the next
// start reads it again; one larger than a kept copy may be is not touched at
// all. Where the old bytes were kept, when they were.
[[nodiscard]] std::optional<std::string> writeScoreFile(ScoreFileSave& save, const HighScoreTable& table);

// Closes the file, which releases the lock, after the data is on the disk.
void finishScoreFileSave(ScoreFileSave& save);

// At the start, after the read: fails when a save could not write the table
// into what is there now (a read-only file, a FIFO, a device, a file too
// large to be kept aside), so that the player learns it before the game
// rather than after it. Changes nothing.
void checkScoreFileWritable(const std::string& path, FilePlace& place);

}  // namespace kavelmir
