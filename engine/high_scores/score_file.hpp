#pragma once
// The high-score file (kavelmir.sco in the current directory unless the
// program names another): 920 bytes, no header. Both programs
// may run at once from one directory, so every access holds a lock on the
// file: shared for reading, exclusive for the read-merge-write of a save.
// The file is opened, used and closed within each read or save.

#include <optional>
#include <string>
#include <utility>

#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

// A failing file operation: `message` names the file and the reason
// ("kavelmir.sco: Permission denied"). The file is already closed (and its
// lock released) when this reaches the caller.
struct ScoreFileError {
    std::string message;
};

enum class ScoreFileUse { read, save };

// The file, open for one read or one save. Closing it, at the end of the
// read or save or on the way out of an error, releases its lock, so that a
// program stopped with a message on its screen does not hold up the other.
class OpenScoreFile {
public:
    OpenScoreFile(int descriptor, ScoreFileUse use, std::string path)
        : fd_(descriptor), use_(use), path_(std::move(path)) {}
    OpenScoreFile(OpenScoreFile&& other) noexcept;
    OpenScoreFile& operator=(OpenScoreFile&&) = delete;
    OpenScoreFile(const OpenScoreFile&) = delete;
    OpenScoreFile& operator=(const OpenScoreFile&) = delete;
    ~OpenScoreFile();

    [[nodiscard]] int descriptor() const { return fd_; }
    [[nodiscard]] ScoreFileUse use() const { return use_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // The close whose failure counts (a delayed write error shows up here).
    void close();

private:
    int fd_;
    ScoreFileUse use_;
    std::string path_;
};

// The steps of a read or a save, for a caller that tells the player while
// another program holds the lock: open, try the lock until it is had, then
// read or save. readScoreFile and mergeIntoScoreFile take all the steps and
// simply wait for the lock.

// Opens the file, creating it empty when missing; for a read, a file that
// can only be read will do.
[[nodiscard]] OpenScoreFile openScoreFile(const std::string& path, ScoreFileUse use);
// Takes the lock (shared for a read, exclusive for a save) without waiting;
// false while another program holds it against this one.
[[nodiscard]] bool tryLockScoreFile(const OpenScoreFile& file);
void lockScoreFile(const OpenScoreFile& file);

// The table of a locked file when it is exactly 920 bytes long, nothing for
// any other length. Closes the file.
[[nodiscard]] std::optional<HighScoreTable> readLockedScoreFile(OpenScoreFile& file);

struct MergedHighScores {
    HighScoreTable table;               // the file's table (or `fallback`) with the entry placed
    std::optional<int> place;           // where the entry went, 1..20; nothing: no place, file untouched
    std::optional<std::string> keptAs;  // where the bytes of a file of another length were kept
};

// Into a file locked for a save: reads its table (`fallback` when its length
// is not 920), places `entry` in it by the usual rule and writes the 920
// bytes from the first byte, then syncs it to the disk. A file of another
// length that holds any bytes at all is not ours to write over: its bytes
// are first copied, whole, to PATH.bad (PATH.bad.1, PATH.bad.2, ... when
// that name is taken; an earlier copy is never overwritten), and the file is
// then cut to the 920 bytes of the table, so the next start reads it again.
// Closes the file.
[[nodiscard]] MergedHighScores saveIntoLockedScoreFile(OpenScoreFile& file, const HighScoreTable& fallback,
                                                       const HighScoreEntry& entry);

// The same read for a look at the table outside a game: under the same shared
// lock, but the file is only ever opened for reading, so a missing file stays
// missing and nothing on the disk changes. Nothing when there is no file or
// its length is not 920; a directory in its place is an error, as for a game.
[[nodiscard]] std::optional<HighScoreTable> peekScoreFile(const std::string& path);

// All the steps, waiting for the lock as long as it takes.
[[nodiscard]] std::optional<HighScoreTable> readScoreFile(const std::string& path);
[[nodiscard]] MergedHighScores mergeIntoScoreFile(const std::string& path, const HighScoreTable& fallback,
                                                  const HighScoreEntry& entry);

}  // namespace kavelmir
