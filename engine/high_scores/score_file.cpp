#include "engine/high_scores/score_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "engine/high_scores/record.hpp"
#include "engine/high_scores/table.hpp"

namespace kavelmir {

namespace {

[[noreturn]] void failWith(const std::string& path, int error) {
    throw ScoreFileError{path + ": " + std::strerror(error)};
}

// What the file holds now: its length, and its first 920 bytes when it has
// that many (nothing also when it turns out shorter while being read).
struct FileContents {
    off_t length = 0;
    bool regular = true;  // a plain file, not a device or a pipe behind a link
    std::optional<ScoreFileBytes> head;
};

FileContents readContents(const OpenScoreFile& file) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        failWith(file.path(), errno);
    }
    FileContents contents{status.st_size, S_ISREG(status.st_mode), std::nullopt};
    if (status.st_size < kHighScoreFileSize) {
        return contents;
    }
    ScoreFileBytes bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.descriptor(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(file.path(), errno);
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

// A file of another length holds something that is not a table (an editor's
// stray line end, somebody's text behind a link), and saving must not destroy
// it. Empty files and files that are not plain files hold nothing to keep.
bool mustKeepAside(const FileContents& contents) {
    return contents.regular && contents.length != 0 && contents.length != kHighScoreFileSize;
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& path) {
    std::size_t put = 0;
    while (put < size) {
        const ssize_t n = ::pwrite(fd, bytes + put, size - put, offset + static_cast<off_t>(put));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(path, errno);
        }
        if (n == 0) {
            throw ScoreFileError{path + ": short write"};
        }
        put += static_cast<std::size_t>(n);
    }
}

constexpr int kMostKeptCopies = 1000;  // PATH.bad, then PATH.bad.1 to PATH.bad.999

// Creates the first free name of PATH.bad, PATH.bad.1, ... with the mode of
// the original (a private file stays private). O_EXCL never follows a link
// nor opens a name that exists, so nothing that is there already is touched.
std::pair<int, std::string> createKeptCopy(const std::string& path, mode_t mode) {
    const std::string base = path + ".bad";
    for (int number = 0; number < kMostKeptCopies; ++number) {
        std::string name = number == 0 ? base : base + "." + std::to_string(number);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            return {fd, std::move(name)};
        }
        if (errno != EEXIST) {
            failWith(name, errno);
        }
    }
    failWith(base + ".999", EEXIST);
}

// Copies the whole file, as it is now, to a new PATH.bad... and syncs the
// copy; returns the copy's name. A copy that could not be finished is
// removed again, and the original is then left untouched.
std::string keepAside(const OpenScoreFile& file) {
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        failWith(file.path(), errno);
    }
    auto [copy, name] = createKeptCopy(file.path(), status.st_mode & 0666);
    try {
        std::array<std::uint8_t, 65536> buffer{};
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(file.descriptor(), buffer.data(), buffer.size(), at);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failWith(file.path(), errno);
            }
            if (n == 0) {
                break;
            }
            writeAll(copy, buffer.data(), static_cast<std::size_t>(n), at, name);
            at += n;
        }
        if (::fsync(copy) != 0) {
            failWith(name, errno);
        }
        const int closed = ::close(std::exchange(copy, -1));
        if (closed != 0 && errno != EINTR) {
            failWith(name, errno);
        }
    } catch (const ScoreFileError&) {
        if (copy >= 0) {
            ::close(copy);
        }
        ::unlink(name.c_str());
        throw;
    }
    return name;
}

void writeTable(const OpenScoreFile& file, const HighScoreTable& table, bool cutToTable) {
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    writeAll(file.descriptor(), bytes.data(), bytes.size(), 0, file.path());
    if (cutToTable && ::ftruncate(file.descriptor(), kHighScoreFileSize) != 0) {
        failWith(file.path(), errno);
    }
    // EINVAL and EROFS here mean a special file that cannot be synced; what
    // was written has gone through all the same.
    if (::fsync(file.descriptor()) != 0 && errno != EINVAL && errno != EROFS) {
        failWith(file.path(), errno);
    }
}

}  // namespace

OpenScoreFile::OpenScoreFile(OpenScoreFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), use_(other.use_), path_(std::move(other.path_)) {}

OpenScoreFile::~OpenScoreFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OpenScoreFile::close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        failWith(path_, errno);
    }
}

OpenScoreFile openScoreFile(const std::string& path, ScoreFileUse use) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        return OpenScoreFile(fd, use, path);
    }
    const int error = errno;
    if (use == ScoreFileUse::read && (error == EACCES || error == EPERM || error == EROFS)) {
        const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (readOnly >= 0) {
            return OpenScoreFile(readOnly, use, path);
        }
    }
    // The first reason is the one that matters: with the file missing in a
    // directory we may not write to, "Permission denied" says why, where the
    // read-only attempt would only add "No such file".
    failWith(path, error);
}

bool tryLockScoreFile(const OpenScoreFile& file) {
    const int operation = (file.use() == ScoreFileUse::read ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (::flock(file.descriptor(), operation) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (errno != EINTR) {
            failWith(file.path(), errno);
        }
    }
    return true;
}

void lockScoreFile(const OpenScoreFile& file) {
    const int operation = file.use() == ScoreFileUse::read ? LOCK_SH : LOCK_EX;
    while (::flock(file.descriptor(), operation) != 0) {
        if (errno != EINTR) {
            failWith(file.path(), errno);
        }
    }
}

std::optional<HighScoreTable> readLockedScoreFile(OpenScoreFile& file) {
    const FileContents contents = readContents(file);
    file.close();  // releases the lock
    return tableOf(contents);
}

MergedHighScores saveIntoLockedScoreFile(OpenScoreFile& file, const HighScoreTable& fallback,
                                         const HighScoreEntry& entry) {
    const FileContents contents = readContents(file);
    MergedHighScores merged{tableOf(contents).value_or(fallback), std::nullopt, std::nullopt};
    merged.place = findHighScorePlace(merged.table, entry.score);
    if (merged.place) {
        insertHighScore(merged.table, *merged.place, entry);
        if (mustKeepAside(contents)) {
            merged.keptAs = keepAside(file);
        }
        writeTable(file, merged.table, contents.regular && contents.length > kHighScoreFileSize);
    }
    file.close();  // releases the lock, after the data is on the disk
    return merged;
}

std::optional<HighScoreTable> peekScoreFile(const std::string& path) {
    // Non-blocking, so that a FIFO in the file's place does not hang the look;
    // the flag changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failWith(path, errno);
    }
    OpenScoreFile file(fd, ScoreFileUse::read, path);
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        failWith(file.path(), errno);
    }
    // A game cannot open a directory for writing and stops; say the same here.
    if (S_ISDIR(status.st_mode)) {
        failWith(path, EISDIR);
    }
    lockScoreFile(file);
    return readLockedScoreFile(file);
}

std::optional<HighScoreTable> readScoreFile(const std::string& path) {
    OpenScoreFile file = openScoreFile(path, ScoreFileUse::read);
    lockScoreFile(file);
    return readLockedScoreFile(file);
}

MergedHighScores mergeIntoScoreFile(const std::string& path, const HighScoreTable& fallback,
                                    const HighScoreEntry& entry) {
    OpenScoreFile file = openScoreFile(path, ScoreFileUse::save);
    lockScoreFile(file);
    return saveIntoLockedScoreFile(file, fallback, entry);
}

}  // namespace kavelmir
