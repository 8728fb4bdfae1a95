#include "engine/high_scores/file/score_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "engine/high_scores/file/file_access.hpp"
#include "engine/high_scores/file/kept_copy.hpp"
#include "engine/high_scores/file/record.hpp"

namespace kavelmir {

namespace {

constexpr int kBriefWaitTicks = 18;  // about a second
constexpr std::string_view kNotRegular = "is not a regular file";

// Takes the lock, shared for a read, exclusive for a save. The other program
// usually lets go within a moment, so a brief wait tries at every tick; false
// when it gave up. A wait until free is left to the kernel.
[[nodiscard]] bool lockScoreFile(const std::string& path, const Descriptor& file, int kind, LockWait wait) {
    if (wait == LockWait::untilFree) {
        if (retryInterrupted([&] { return ::flock(file.get(), kind); }) != 0) {
            failWith(path, errno);
        }
        return true;
    }
    for (int waited = 0; retryInterrupted([&] { return ::flock(file.get(), kind | LOCK_NB); }) != 0; ++waited) {
        if (errno != EWOULDBLOCK) {
            failWith(path, errno);
        }
        if (waited == kBriefWaitTicks) {
            return false;
        }
        waitTicks(1);
    }
    return true;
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

ScoreFileRead readScoreFile(const std::string& path, FilePlace& place, LockWait wait) {
    OpenedPath file = openScoreFile(path, place, Access::asMuchAsAllowed, Opening::existingOrNew);
    if (!lockScoreFile(path, file.file, LOCK_SH, wait)) {
        return ScoreFileRead{true, std::nullopt};
    }
    return ScoreFileRead{false, tableOf(readContents(path, file.file))};
}

ScoreFileRead peekScoreFile(const std::string& path, LockWait wait) {
    OpenedPath file = openScorePath(path, Access::readOnly, Opening::existingOrNothing);
    if (!file.file.isOpen()) {
        return {};
    }
    struct stat status {};
    if (::fstat(file.file.get(), &status) != 0) {
        failWith(path, errno);
    }
    // A game cannot open a directory for writing and stops; say the same here.
    if (S_ISDIR(status.st_mode)) {
        failWith(path, EISDIR);
    }
    if (!lockScoreFile(path, file.file, LOCK_SH, wait)) {
        return ScoreFileRead{true, std::nullopt};
    }
    return ScoreFileRead{false, tableOf(readContents(path, file.file))};
}

ScoreFileSave startScoreFileSave(const std::string& path, FilePlace& place, LockWait wait) {
    ScoreFileSave save;
    save.path = path;
    save.file = openScoreFile(path, place, Access::readWrite, Opening::existingOrNew);
    if (!lockScoreFile(path, save.file.file, LOCK_EX, wait)) {
        save.heldByAnother = true;
        save.file = OpenedPath{};
        return save;
    }
    const FileContents contents = readContents(path, save.file.file);
    save.table = tableOf(contents);
    save.length = contents.length;
    save.regular = contents.regular;
    save.seekable = contents.seekable;
    return save;
}

std::optional<std::string> writeScoreFile(ScoreFileSave& save, const HighScoreTable& table) {
    const FileContents contents{save.length, save.regular, save.seekable, std::nullopt};
    if (tooLargeToKeep(contents)) {
        failAsTooLarge(save.path, contents.length);
    }
    if (!contents.seekable) {
        failBecause(save.path, kNotRegular);
    }
    std::optional<std::string> keptAs;
    if (mustKeepAside(contents)) {
        keptAs = keepAside(save.file, save.path);
    }
    writeTable(save.path, save.file.file, table, contents.regular && contents.length > kHighScoreFileSize);
    return keptAs;
}

void finishScoreFileSave(ScoreFileSave& save) {
    if (!save.file.file.close()) {
        failWith(save.path, errno);
    }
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
