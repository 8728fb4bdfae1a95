#include "engine/high_scores/score_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/high_scores/record.hpp"
#include "engine/high_scores/table.hpp"

namespace kavelmir {

namespace {

[[noreturn]] void failWith(int error) { throw ScoreFileError{scoreFilePath() + ": " + std::strerror(error)}; }

[[noreturn]] void failWith(const char* reason) { throw ScoreFileError{scoreFilePath() + ": " + reason}; }

// The open file. Closing on the way out of an error also drops the lock, so
// that a program stopped with the message on its screen does not hold up the
// other program while it waits for a key.
class ScoreFd {
public:
    explicit ScoreFd(int fd) : fd_(fd) {}
    ScoreFd(const ScoreFd&) = delete;
    ScoreFd& operator=(const ScoreFd&) = delete;
    ~ScoreFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const { return fd_; }

    // The close whose failure counts (a delayed write error shows up here).
    void close() {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            failWith(errno);
        }
    }

private:
    int fd_;
};

enum class Access { ReadOnlyWillDo, ReadWrite };

ScoreFd openScoreFile(Access access) {
    const int fd = ::open(scoreFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        return ScoreFd(fd);
    }
    const int error = errno;
    if (access == Access::ReadOnlyWillDo && (error == EACCES || error == EPERM || error == EROFS)) {
        const int readOnly = ::open(scoreFilePath().c_str(), O_RDONLY | O_CLOEXEC);
        if (readOnly >= 0) {
            return ScoreFd(readOnly);
        }
    }
    // The first reason is the one that matters: with the file missing in a
    // directory we may not write to, "Permission denied" says why, where the
    // read-only attempt would only add "No such file".
    failWith(error);
}

void lockScoreFile(const ScoreFd& file, int operation) {
    while (::flock(file.get(), operation) != 0) {
        if (errno != EINTR) {
            failWith(errno);
        }
    }
}

// What the file holds now: its length, and its first 920 bytes when it has
// that many (nothing also when it turns out shorter while being read).
struct FileContents {
    off_t length = 0;
    std::optional<ScoreFileBytes> head;
};

FileContents readContents(const ScoreFd& file) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failWith(errno);
    }
    FileContents contents{status.st_size, std::nullopt};
    if (status.st_size < kHighScoreFileSize) {
        return contents;
    }
    ScoreFileBytes bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(errno);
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

// The first 920 bytes of a longer file as this program last saw them, read at
// its start or written by its last save. Such a file is ignored at every
// start, so this program's own table stands for it; but when its first 920
// bytes have changed since, the other program has saved its table there.
std::optional<ScoreFileBytes>& headLastSeen() {
    static std::optional<ScoreFileBytes> head;
    return head;
}

void writeTable(const ScoreFd& file, const HighScoreTable& table) {
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::pwrite(file.get(), bytes.data() + put, bytes.size() - put, static_cast<off_t>(put));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(errno);
        }
        if (n == 0) {
            failWith("short write");
        }
        put += static_cast<std::size_t>(n);
    }
    // EINVAL and EROFS here mean a special file that cannot be synced; what
    // was written has gone through all the same.
    if (::fsync(file.get()) != 0 && errno != EINVAL && errno != EROFS) {
        failWith(errno);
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
    ScoreFd file = openScoreFile(Access::ReadOnlyWillDo);
    lockScoreFile(file, LOCK_SH);
    const FileContents contents = readContents(file);
    file.close();  // releases the lock
    headLastSeen() = contents.length > kHighScoreFileSize ? contents.head : std::nullopt;
    return tableOf(contents);
}

std::optional<HighScoreTable> peekScoreFile() {
    // Non-blocking, so that a FIFO in the file's place does not hang the look;
    // the flag changes nothing for a regular file.
    const int fd = ::open(scoreFilePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failWith(errno);
    }
    ScoreFd file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failWith(errno);
    }
    // A game cannot open a directory for writing and stops; say the same here.
    if (S_ISDIR(status.st_mode)) {
        failWith(EISDIR);
    }
    lockScoreFile(file, LOCK_SH);
    const FileContents contents = readContents(file);
    file.close();  // releases the lock
    return tableOf(contents);
}

MergedHighScores mergeIntoScoreFile(const HighScoreTable& fallback, const HighScoreEntry& entry) {
    ScoreFd file = openScoreFile(Access::ReadWrite);
    lockScoreFile(file, LOCK_EX);
    const FileContents contents = readContents(file);
    std::optional<HighScoreTable> saved = tableOf(contents);
    if (!saved && contents.head && headLastSeen() && *headLastSeen() != *contents.head) {
        saved = decodeHighScoreTable(*contents.head);
    }
    MergedHighScores merged{saved.value_or(fallback), std::nullopt};
    merged.place = findHighScorePlace(merged.table, entry.score);
    if (merged.place) {
        insertHighScore(merged.table, *merged.place, entry);
        writeTable(file, merged.table);
    }
    file.close();  // releases the lock, after the data is on the disk
    if (merged.place) {
        headLastSeen() = encodeHighScoreTable(merged.table);
    }
    return merged;
}

}  // namespace kavelmir
