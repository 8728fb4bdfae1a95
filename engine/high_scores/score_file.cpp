#include "engine/high_scores/score_file.hpp"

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
#include "engine/high_scores/file_access.hpp"
#include "engine/high_scores/kept_copy.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/record.hpp"
#include "engine/high_scores/table.hpp"

namespace kavelmir {

namespace {

constexpr int kLockNoticeTicks = 18;  // about a second of waiting before the notice
constexpr std::string_view kNotRegular = "is not a regular file";

// Where a wait for the lock is explained: on the game's screen, or on
// standard error for a look from the command line, whose output is the table.
enum class LockNotice { onScreen, onStandardError };

void sayWaiting(LockNotice notice) {
    if (notice == LockNotice::onScreen) {
        showLockNotice(scoreFilePath());
        waitTicks(1);  // shows it
        return;
    }
    const std::string line = std::string(program_invocation_short_name) + ": waiting for " +
                             escapedControls(shownPath(scoreFilePath())) + ", which another program is using...\n";
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

// Takes the lock, shared for a read, exclusive for a save. The other program
// usually lets go within a moment, so the first second is spent trying at
// every tick; after that the wait is explained and left to the kernel, as
// long as it takes (Ctrl+C ends it like any other).
void lockScoreFile(const Descriptor& file, int kind, LockNotice notice) {
    for (int waited = 0; retryInterrupted([&] { return ::flock(file.get(), kind | LOCK_NB); }) != 0; ++waited) {
        if (errno != EWOULDBLOCK) {
            failWith(scoreFilePath(), errno);
        }
        if (waited == kLockNoticeTicks) {
            sayWaiting(notice);
            if (retryInterrupted([&] { return ::flock(file.get(), kind); }) != 0) {
                failWith(scoreFilePath(), errno);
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

FileContents readContents(const Descriptor& file) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failWith(scoreFilePath(), errno);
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
            failWith(scoreFilePath(), errno);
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

[[noreturn]] void failAsTooLarge(off_t length) {
    failBecause(scoreFilePath(), "is " + std::to_string(length) + " bytes long, too large to be a score table");
}

// Empty files and files that are not plain files hold nothing to keep.
bool mustKeepAside(const FileContents& contents) {
    return contents.regular && contents.length != 0 && contents.length != kHighScoreFileSize;
}

void writeTable(const Descriptor& file, const HighScoreTable& table, bool cutToTable) {
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    writeAllAt(file.get(), bytes.data(), bytes.size(), 0, scoreFilePath());
    if (cutToTable && ::ftruncate(file.get(), kHighScoreFileSize) != 0) {
        failWith(scoreFilePath(), errno);
    }
    // EINVAL and EROFS here mean a special file that cannot be synced; what
    // was written has gone through all the same.
    if (::fsync(file.get()) != 0 && errno != EINVAL && errno != EROFS) {
        failWith(scoreFilePath(), errno);
    }
}

std::string& chosenScoreFilePath() {
    static std::string path = kHighScoreFileName;
    return path;
}

}  // namespace

void useScoreFile(std::string path) { chosenScoreFilePath() = std::move(path); }

const std::string& scoreFilePath() { return chosenScoreFilePath(); }

std::optional<HighScoreTable> readScoreFile() {
    OpenedPath file = openScorePath(scoreFilePath(), Access::asMuchAsAllowed, WhenMissing::create);
    lockScoreFile(file.file, LOCK_SH, LockNotice::onScreen);
    return tableOf(readContents(file.file));
}

MergedHighScores mergeIntoScoreFile(const HighScoreTable& fallback, const HighScoreEntry& entry) {
    OpenedPath file = openScorePath(scoreFilePath(), Access::readWrite, WhenMissing::create);
    lockScoreFile(file.file, LOCK_EX, LockNotice::onScreen);
    const FileContents contents = readContents(file.file);
    MergedHighScores merged{tableOf(contents).value_or(fallback), std::nullopt, std::nullopt};
    merged.place = findHighScorePlace(merged.table, entry.score);
    if (merged.place) {
        insertHighScore(merged.table, *merged.place, entry);
        if (tooLargeToKeep(contents)) {
            failAsTooLarge(contents.length);
        }
        if (!contents.seekable) {
            failBecause(scoreFilePath(), kNotRegular);
        }
        if (mustKeepAside(contents)) {
            merged.keptAs = keepAside(file, scoreFilePath());
        }
        writeTable(file.file, merged.table, contents.regular && contents.length > kHighScoreFileSize);
    }
    // Releases the lock, after the data is on the disk.
    if (!file.file.close()) {
        failWith(scoreFilePath(), errno);
    }
    return merged;
}

std::optional<HighScoreTable> peekScoreFile() {
    OpenedPath file = openScorePath(scoreFilePath(), Access::readOnly, WhenMissing::leave);
    if (!file.file.isOpen()) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.file.get(), &status) != 0) {
        failWith(scoreFilePath(), errno);
    }
    // A game cannot open a directory for writing and stops; say the same here.
    if (S_ISDIR(status.st_mode)) {
        failWith(scoreFilePath(), EISDIR);
    }
    lockScoreFile(file.file, LOCK_SH, LockNotice::onStandardError);
    return tableOf(readContents(file.file));
}

void checkScoreFileWritable() {
    const OpenedPath file = openScorePath(scoreFilePath(), Access::asMuchAsAllowed, WhenMissing::leave);
    if (!file.file.isOpen()) {
        return;  // gone since the read: a save creates it again
    }
    struct stat status {};
    if (::fstat(file.file.get(), &status) != 0) {
        failWith(scoreFilePath(), errno);
    }
    if (!S_ISREG(status.st_mode)) {
        failBecause(scoreFilePath(), kNotRegular);
    }
    if ((::fcntl(file.file.get(), F_GETFL) & O_ACCMODE) == O_RDONLY) {
        failBecause(scoreFilePath(), "is read-only");
    }
    if (status.st_size > kLargestKeptFile) {
        failAsTooLarge(status.st_size);
    }
}

}  // namespace kavelmir
