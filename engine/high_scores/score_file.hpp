#pragma once
// kavelmir.sco in the current directory: 920 bytes, no header. Both programs
// may run at once from one directory, so every access holds a lock on the
// file: shared for reading, exclusive for the read-merge-write of a save.
// The file is opened, used and closed within each call.

#include <optional>
#include <string>

#include "engine/high_scores/entry.hpp"

namespace kavelmir {

// The file every read and save of this run uses: kavelmir.sco in the current
// directory unless the program is told otherwise before the first read.
void useScoreFile(std::string path);
[[nodiscard]] const std::string& scoreFilePath();

// A failing file operation: `message` names the file and the reason
// ("kavelmir.sco: Permission denied"). The file is already closed (and its
// lock released) when this reaches the caller.
struct ScoreFileError {
    std::string message;
};

// Opens the file (creating it empty when missing; a file that can only be
// read is still read) and returns its table when it is exactly 920 bytes
// long, nothing for any other length.
[[nodiscard]] std::optional<HighScoreTable> readScoreFile();

// The same read for a look at the table outside a game: under the same shared
// lock, but the file is only ever opened for reading, so a missing file stays
// missing and nothing on the disk changes. Nothing when there is no file or
// its length is not 920; a directory in its place is an error, as for a game.
[[nodiscard]] std::optional<HighScoreTable> peekScoreFile();

struct MergedHighScores {
    HighScoreTable table;      // the file's table (or `fallback`) with the entry placed
    std::optional<int> place;  // where the entry went, 1..20; nothing: no place, file untouched
};

// Under an exclusive lock: reads the file's table (`fallback` when its length
// is not 920, unless the file is longer and the other program has saved into
// its first 920 bytes since this one last read or wrote them), places `entry`
// in it by the usual rule and writes the 920 bytes from the first byte (no
// truncation, so any bytes after them stay), then syncs it to the disk.
[[nodiscard]] MergedHighScores mergeIntoScoreFile(const HighScoreTable& fallback, const HighScoreEntry& entry);

}  // namespace kavelmir
