#include "engine/high_scores/file/score_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/utf8.hpp"
#include "engine/high_scores/file/file_access.hpp"
#include "engine/high_scores/file/kept_copy.hpp"
#include "engine/high_scores/file/record.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/table.hpp"

namespace kavelmir {

namespace {

constexpr int kLockNoticeTicks = 18;  // about a second of waiting before the notice
constexpr std::string_view kNotRegular = "is not a regular file";

// Where a wait for the lock is explained: on the game's screen, or on
// standard error for a look from the command line, whose output is the table.
enum class LockNotice { onScreen, onStandardError };

void sayWaiting(const std::string& path, LockNotice notice) {
    if (notice == LockNotice::onScreen) {
        showLockNotice(path);
        waitTicks(1);  // shows it
        return;
    }
    const std::string line = std::string(program_invocation_short_name) + ": waiting for " +
                             escapedControls(shownPath(path)) + ", which another program is using...\n";
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

// Takes the lock, shared for a read, exclusive for a save. The other program
// usually lets go within a moment, so the first second is spent trying at
// every tick; after that the wait is explained and left to the kernel, as
// long as it takes (Ctrl+C ends it like any other).
void lockScoreFile(const std::string& path, const Descriptor& file, int kind, LockNotice notice) {
    for (int waited = 0; retryInterrupted([&] { return ::flock(file.get(), kind | LOCK_NB); }) != 0; ++waited) {
        if (errno != EWOULDBLOCK) {
            failWith(path, errno);
        }
        if (waited == kLockNoticeTicks) {
            sayWaiting(path, notice);
            if (retryInterrupted([&] { return ::flock(file.get(), kind); }) != 0) {
                failWith(path, errno);
            }
            return;
        }
        waitTicks(1);
    }
}

// What the file holds now: its length, and its first 920 bytes when it has
// that many (nothing also when it turns out shorter while being read).
struct FileContents {
    off_t length = 0;
    bool regular = true;   // a plain file, not a device or a FIFO behind a link
    bool seekable = true;  // not a FIFO or a socket, which have no first byte to write from
    std::optional<ScoreFileBytes> head;
};

FileContents readContents(const std::string& path, const Descriptor& file) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failWith(path, errno);
    }
    FileContents contents{status.st_size, S_ISREG(status.st_mode),
                          !S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode), std::nullopt};
    if (status.st_size < kHighScoreFileSize) {
        return contents;
    }
    ScoreFileBytes bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = retryInterrupted(
            [&] { return ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got)); });
        if (n < 0) {
            failWith(path, errno);
        }
        if (n == 0) {
            return contents;
        }
        got += static_cast<std::size_t>(n);
    }
    contents.head = bytes;
    return contents;
}

// The table a file of exactly 920 bytes holds.
std::optional<HighScoreTable> tableOf(const FileContents& contents) {
    if (contents.length != kHighScoreFileSize || !contents.head) {
        return std::nullopt;
    }
    return decodeHighScoreTable(*contents.head);
}

bool tooLargeToKeep(const FileContents& contents) { return contents.regular && contents.length > kLargestKeptFile; }

[[noreturn]] void failAsTooLarge(const std::string& path, off_t length) {
    failBecause(path, "is " + std::to_string(length) + " bytes long, too large to be a score table");
}

// Empty files and files that are not plain files hold nothing to keep.
bool mustKeepAside(const FileContents& contents) {
    return contents.regular && contents.length != 0 && contents.length != kHighScoreFileSize;
}

void writeTable(const std::string& path, const Descriptor& file, const HighScoreTable& table, bool cutToTable) {
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    writeAllAt(file.get(), bytes.data(), bytes.size(), 0, path);
    if (cutToTable && ::ftruncate(file.get(), kHighScoreFileSize) != 0) {
        failWith(path, errno);
    }
    // EINVAL and EROFS here mean a special file that cannot be synced; what
    // was written has gone through all the same.
    if (::fsync(file.get()) != 0 && errno != EINVAL && errno != EROFS) {
        failWith(path, errno);
    }
}

}  // namespace

std::optional<HighScoreTable> readScoreFile(const std::string& path, FilePlace& place) {
    OpenedPath file = openScoreFile(path, place, Access::asMuchAsAllowed, Opening::existingOrNew);
    lockScoreFile(path, file.file, LOCK_SH, LockNotice::onScreen);
    return tableOf(readContents(path, file.file));
}

MergedHighScores mergeIntoScoreFile(const std::string& path, FilePlace& place, const HighScoreTable& fallback,
                                    const HighScoreEntry& entry) {
    OpenedPath file = openScoreFile(path, place, Access::readWrite, Opening::existingOrNew);
    lockScoreFile(path, file.file, LOCK_EX, LockNotice::onScreen);
    const FileContents contents = readContents(path, file.file);
    MergedHighScores merged{tableOf(contents).value_or(fallback), std::nullopt, std::nullopt};
    merged.place = findHighScorePlace(merged.table, entry.score);
    if (merged.place) {
        insertHighScore(merged.table, *merged.place, entry);
        if (tooLargeToKeep(contents)) {
            failAsTooLarge(path, contents.length);
        }
        if (!contents.seekable) {
            failBecause(path, kNotRegular);
        }
        if (mustKeepAside(contents)) {
            merged.keptAs = keepAside(file, path);
        }
        writeTable(path, file.file, merged.table, contents.regular && contents.length > kHighScoreFileSize);
    }
    // Releases the lock, after the data is on the disk.
    if (!file.file.close()) {
        failWith(path, errno);
    }
    return merged;
}

std::optional<HighScoreTable> peekScoreFile(const std::string& path) {
    OpenedPath file = openScorePath(path, Access::readOnly, Opening::existingOrNothing);
    if (!file.file.isOpen()) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.file.get(), &status) != 0) {
        failWith(path, errno);
    }
    // A game cannot open a directory for writing and stops; say the same here.
    if (S_ISDIR(status.st_mode)) {
        failWith(path, EISDIR);
    }
    lockScoreFile(path, file.file, LOCK_SH, LockNotice::onStandardError);
    return tableOf(readContents(path, file.file));
}

void checkScoreFileWritable(const std::string& path, FilePlace& place) {
    const OpenedPath file = openScoreFile(path, place, Access::asMuchAsAllowed, Opening::existingOrNothing);
    if (!file.file.isOpen()) {
        return;  // gone since the read: a save creates it again
    }
    struct stat status {};
    if (::fstat(file.file.get(), &status) != 0) {
        failWith(path, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        failBecause(path, kNotRegular);
    }
    if ((::fcntl(file.file.get(), F_GETFL) & O_ACCMODE) == O_RDONLY) {
        failBecause(path, "is read-only");
    }
    if (status.st_size > kLargestKeptFile) {
        failAsTooLarge(path, status.st_size);
    }
}

}  // namespace kavelmir
