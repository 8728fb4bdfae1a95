#include "engine/high_scores/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "console/utf8.hpp"
#include "engine/high_scores/score_file.hpp"

namespace kavelmir {

namespace {

// A link to a link to ...: as many as the system itself follows.
constexpr int kMostLinks = 40;
// How often a name is looked at again when it changed between the look and
// the open (somebody else at work in the same directory); a name that keeps
// changing is given up.
constexpr int kMostLooks = 8;

constexpr std::string_view kNotOurLink = "is somebody else's symbolic link, which the game does not follow";

struct SplitPath {
    std::string directory;
    std::string name;
};

SplitPath splitPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

int openFlags(Access access) {
    // Never through a link, never a terminal taken as the controlling one,
    // and never left hanging on a FIFO that nobody writes to.
    constexpr int kAlways = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    return (access == Access::readOnly ? O_RDONLY : O_RDWR) | kAlways;
}

// Opens `name`, known to be no link a moment ago; nothing (errno set) when
// the open failed.
Descriptor openNamed(int directory, const std::string& name, Access access) {
    Descriptor file(retryInterrupted([&] { return ::openat(directory, name.c_str(), openFlags(access)); }));
    if (!file.isOpen() && access == Access::asMuchAsAllowed && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        const int first = errno;
        file = Descriptor(
            retryInterrupted([&] { return ::openat(directory, name.c_str(), openFlags(Access::readOnly)); }));
        if (!file.isOpen()) {
            errno = first;
        }
    }
    return file;
}

Descriptor openInDirectory(const std::string& path, int directory, const std::string& name, Access access,
                           WhenMissing missing, int depth);

// Follows the link `name` when it is the player's own: the link itself is
// held open while its owner and its text are read, so both belong to the one
// link that was checked. Nothing when it is no longer a link (look again).
std::optional<Descriptor> followOwnLink(const std::string& path, int directory, const std::string& name, Access access,
                                        WhenMissing missing, int depth) {
    const Descriptor link(::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.isOpen()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failWith(path, errno);
    }
    struct stat held {};
    if (::fstat(link.get(), &held) != 0) {
        failWith(path, errno);
    }
    if (!S_ISLNK(held.st_mode)) {
        return std::nullopt;
    }
    if (held.st_uid != ::geteuid()) {
        failBecause(path, kNotOurLink);
    }
    if (depth >= kMostLinks) {
        failWith(path, ELOOP);
    }
    std::array<char, PATH_MAX> text{};
    const ssize_t length = ::readlinkat(link.get(), "", text.data(), text.size());
    if (length < 0) {
        failWith(path, errno);
    }
    if (static_cast<std::size_t>(length) >= text.size()) {
        failWith(path, ENAMETOOLONG);
    }
    const SplitPath target = splitPath(std::string(text.data(), static_cast<std::size_t>(length)));
    if (target.name.empty()) {
        failWith(path, length == 0 ? ENOENT : EISDIR);
    }
    // The directories on the way are the player's choice, as in any path.
    const Descriptor targetDirectory(retryInterrupted(
        [&] { return ::openat(directory, target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!targetDirectory.isOpen()) {
        if (errno == ENOENT && missing == WhenMissing::leave) {
            return Descriptor{};
        }
        failWith(path, errno);
    }
    return openInDirectory(path, targetDirectory.get(), target.name, access, missing, depth + 1);
}

Descriptor openInDirectory(const std::string& path, int directory, const std::string& name, Access access,
                           WhenMissing missing, int depth) {
    for (int look = 0; look < kMostLooks; ++look) {
        struct stat seen {};
        if (::fstatat(directory, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                failWith(path, errno);
            }
            if (missing == WhenMissing::leave) {
                return Descriptor{};
            }
            // O_EXCL: made here and now, never an existing name nor a link.
            Descriptor created(retryInterrupted([&] {
                return ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            }));
            if (created.isOpen()) {
                return created;
            }
            if (errno == EEXIST) {
                continue;
            }
            failWith(path, errno);
        }
        if (S_ISLNK(seen.st_mode)) {
            std::optional<Descriptor> followed = followOwnLink(path, directory, name, access, missing, depth);
            if (followed) {
                return std::move(*followed);
            }
            continue;
        }
        Descriptor file = openNamed(directory, name, access);
        if (!file.isOpen()) {
            if (errno == ELOOP || errno == ENOENT) {  // a link put there, or the name gone, since the look
                continue;
            }
            failWith(path, errno);
        }
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0) {
            failWith(path, errno);
        }
        if (opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino) {
            return file;
        }
    }
    failBecause(path, "keeps changing while the game opens it");
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Descriptor::close() {
    const int fd = std::exchange(fd_, -1);
    // Linux has closed the descriptor also when close() says EINTR.
    return fd < 0 || ::close(fd) == 0 || errno == EINTR;
}

std::string shownPath(std::string_view path) { return cutInTheMiddle(path, kLongestShownText); }

void failWith(const std::string& path, int error) {
    const bool placeMatters = error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
                              error == EDQUOT || error == ENAMETOOLONG;
    throw ScoreFileError{shownPath(path) + ": " + std::strerror(error), placeMatters};
}

void failBecause(const std::string& path, std::string_view reason) {
    throw ScoreFileError{shownPath(path) + ": " + std::string(reason), true};
}

void writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& path) {
    std::size_t put = 0;
    while (put < size) {
        const ssize_t n =
            retryInterrupted([&] { return ::pwrite(fd, bytes + put, size - put, offset + static_cast<off_t>(put)); });
        if (n < 0) {
            failWith(path, errno);
        }
        if (n == 0) {
            failBecause(path, "short write");
        }
        put += static_cast<std::size_t>(n);
    }
}

OpenedPath openScorePath(const std::string& path, Access access, WhenMissing missing) {
    SplitPath split = splitPath(path);
    if (split.name.empty()) {
        failWith(path, EISDIR);
    }
    OpenedPath opened;
    opened.directory =
        Descriptor(retryInterrupted([&] { return ::open(split.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!opened.directory.isOpen()) {
        if (errno == ENOENT && missing == WhenMissing::leave) {
            return opened;
        }
        failWith(path, errno);
    }
    opened.file = openInDirectory(path, opened.directory.get(), split.name, access, missing, 0);
    opened.name = std::move(split.name);
    return opened;
}

}  // namespace kavelmir
