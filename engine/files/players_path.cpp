#include "engine/files/players_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files/kernel_file_systems.hpp"

namespace kavelmir {

namespace {

// A link to a link to ...: as many as the system itself follows in one path.
constexpr int kMostLinks = 40;
// How often a name is looked at again when it changed between the look and
// the open (somebody else at work in the same directory); a name that keeps
// changing is given up.
constexpr int kMostLooks = 8;
constexpr mode_t kReadWriteForAll = 0666;  // narrowed by the player's umask

constexpr std::string_view kNotOurLink = "is somebody else's symbolic link, which the game does not follow";
constexpr std::string_view kThroughOthersLink =
    "goes through somebody else's symbolic link, which the game does not follow";
constexpr std::string_view kSharedHardLink =
    "is a hard link in a directory others may write to, which the game does not write through";

// How a walk ends early, caught where it began.
struct Refusal {
    PathProblem problem;
};
struct NothingThere {};

[[noreturn]] void refuse(int error) { throw Refusal{{error, {}}}; }
[[noreturn]] void refuse(std::string reason) { throw Refusal{{0, std::move(reason)}}; }

// The parts of `path` between its slashes, empty ones left out.
std::vector<std::string> partsOf(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return parts;
}

// A path whose last part is no file's name: "dir/", "dir/.", "..".
bool namesADirectory(std::string_view path, const std::vector<std::string>& parts) {
    return path.ends_with('/') || parts.back() == "." || parts.back() == "..";
}

Descriptor openDirectory(const char* path) {
    Descriptor directory(retryInterrupted([&] { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!directory.isOpen()) {
        refuse(errno);
    }
    return directory;
}

Descriptor copyOf(const Descriptor& directory) {
    Descriptor copy = directory.duplicate();
    if (!copy.isOpen()) {
        refuse(errno);
    }
    return copy;
}

// Where a path starts: at the root when it begins with a slash, else in `here`.
Descriptor startOf(std::string_view path, const Descriptor& here) {
    return path.starts_with('/') ? openDirectory("/") : copyOf(here);
}

struct stat statusOf(const Descriptor& fd) {
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        refuse(errno);
    }
    return status;
}

int openFlags(Access access) {
    // Never through a link, never a terminal taken as the controlling one,
    // and never left hanging on a FIFO that nobody writes to.
    constexpr int kAlways = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    return (access == Access::readOnly ? O_RDONLY : O_RDWR) | kAlways;
}

class Walk {
public:
    Walk(Access access, Opening opening) : access_(access), opening_(opening) {}

    // Into the directory that `part` names in `directory`, through a trusted link.
    Descriptor stepInto(const Descriptor& directory, const std::string& part) {
        Descriptor next(
            retryInterrupted([&] { return ::openat(directory.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        if (!next.isOpen()) {
            missingOr(errno);
        }
        const struct stat status = statusOf(next);
        if (S_ISDIR(status.st_mode)) {
            return next;
        }
        if (!S_ISLNK(status.st_mode)) {
            refuse(ENOTDIR);
        }
        const std::string text = trustedLinkText(next, status, kThroughOthersLink);
        Descriptor reached = startOf(text, directory);
        for (const std::string& step : partsOf(text)) {
            reached = stepInto(reached, step);
        }
        return reached;
    }

    // The file `name` in `directory`, by the rules of the opening.
    Descriptor openLast(const Descriptor& directory, const std::string& name) {
        for (int look = 0; look < kMostLooks; ++look) {
            struct stat seen {};
            if (::fstatat(directory.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT || opening_ == Opening::existing) {
                    refuse(errno);
                }
                if (opening_ == Opening::existingOrNothing) {
                    throw NothingThere{};
                }
                // O_EXCL: made here and now, never an existing name nor a link.
                Descriptor created(retryInterrupted([&] {
                    return ::openat(directory.get(), name.c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kReadWriteForAll);
                }));
                if (created.isOpen()) {
                    return created;
                }
                if (errno == EEXIST && opening_ != Opening::onlyNew) {
                    continue;
                }
                refuse(errno);
            }
            if (opening_ == Opening::onlyNew) {
                refuse(EEXIST);
            }
            if (S_ISLNK(seen.st_mode)) {
                std::optional<Descriptor> followed = followLast(directory, name);
                if (followed) {
                    return std::move(*followed);
                }
                continue;
            }
            Descriptor file = openNamed(directory, name);
            if (!file.isOpen()) {
                if (errno == ELOOP || errno == ENOENT) {  // a link put there, or the name gone, since the look
                    continue;
                }
                refuse(errno);
            }
            const struct stat opened = statusOf(file);
            if (opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino) {
                checkFile(file, opened, directory);
                return file;
            }
        }
        refuse("keeps changing while the game opens it");
    }

private:
    // A lookup found nothing (or could not look): for a look at what is
    // there, nothing there at all.
    [[noreturn]] void missingOr(int error) const {
        if (error == ENOENT && opening_ == Opening::existingOrNothing) {
            throw NothingThere{};
        }
        refuse(error);
    }

    // The text of the link held open as `link` (so that its owner and its
    // text belong to the one link that was checked), when it may be followed.
    // `refusal` says why when it may not.
    std::string trustedLinkText(const Descriptor& link, const struct stat& status, std::string_view refusal) {
        if (status.st_uid != ::geteuid() && status.st_uid != 0) {
            refuse(std::string(refusal));
        }
        if (linksFollowed_ >= kMostLinks) {
            refuse(ELOOP);
        }
        ++linksFollowed_;
        std::array<char, PATH_MAX> text{};
        const ssize_t length = ::readlinkat(link.get(), "", text.data(), text.size());
        if (length < 0) {
            refuse(errno);
        }
        if (static_cast<std::size_t>(length) >= text.size()) {
            refuse(ENAMETOOLONG);
        }
        if (length == 0) {
            refuse(ENOENT);
        }
        return {text.data(), static_cast<std::size_t>(length)};
    }

    // Follows the link `name` in the last place when it may be followed.
    // Nothing when it is no longer a link (look again).
    std::optional<Descriptor> followLast(const Descriptor& directory, const std::string& name) {
        const Descriptor link(::openat(directory.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!link.isOpen()) {
            if (errno == ENOENT) {
                return std::nullopt;
            }
            refuse(errno);
        }
        const struct stat status = statusOf(link);
        if (!S_ISLNK(status.st_mode)) {
            return std::nullopt;
        }
        const std::string text = trustedLinkText(link, status, kNotOurLink);
        std::vector<std::string> parts = partsOf(text);
        if (namesADirectory(text, parts)) {
            refuse(EISDIR);
        }
        const std::string last = std::move(parts.back());
        parts.pop_back();
        Descriptor reached = startOf(text, directory);
        for (const std::string& step : parts) {
            reached = stepInto(reached, step);
        }
        return openLast(reached, last);
    }

    // Opens `name`, known to be no link a moment ago; nothing (errno set)
    // when the open failed.
    Descriptor openNamed(const Descriptor& directory, const std::string& name) const {
        Descriptor file(retryInterrupted([&] { return ::openat(directory.get(), name.c_str(), openFlags(access_)); }));
        if (!file.isOpen() && access_ == Access::asMuchAsAllowed &&
            (errno == EACCES || errno == EPERM || errno == EROFS)) {
            const int first = errno;
            file = Descriptor(
                retryInterrupted([&] { return ::openat(directory.get(), name.c_str(), openFlags(Access::readOnly)); }));
            if (!file.isOpen()) {
                errno = first;
            }
        }
        return file;
    }

    // What was opened may be used: no kernel file, and no hard link where somebody else could have made it.
    void checkFile(const Descriptor& file, const struct stat& status, const Descriptor& directory) const {
        if (const std::optional<std::string_view> kernel = kernelFileSystemOf(file.get())) {
            refuse("is on the kernel's " + std::string(*kernel) + " file system, not a file the game may use");
        }
        if (access_ != Access::readOnly && S_ISREG(status.st_mode) && status.st_nlink > 1) {
            const struct stat holder = statusOf(directory);
            const bool othersMayWrite = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
            if (holder.st_uid != ::geteuid() || othersMayWrite) {
                refuse(std::string(kSharedHardLink));
            }
        }
    }

    Access access_;
    Opening opening_;
    int linksFollowed_ = 0;
};

}  // namespace

std::string describe(const PathProblem& problem) {
    return problem.error != 0 ? std::string(std::strerror(problem.error)) : problem.reason;
}

OpenedPath openPlayersPath(const std::string& path, Access access, Opening opening) {
    OpenedPath opened;
    try {
        if (path.empty()) {
            refuse(ENOENT);
        }
        std::vector<std::string> parts = partsOf(path);
        if (parts.empty() || namesADirectory(path, parts)) {
            refuse(EISDIR);
        }
        opened.place.name = std::move(parts.back());
        parts.pop_back();
        Walk walk(access, opening);
        const Descriptor here = path.starts_with('/') ? Descriptor{} : openDirectory(".");
        Descriptor directory = startOf(path, here);
        for (const std::string& part : parts) {
            directory = walk.stepInto(directory, part);
        }
        opened.place.directory = std::move(directory);
        opened.file = walk.openLast(opened.place.directory, opened.place.name);
    } catch (const Refusal& refusal) {
        opened.problem = refusal.problem;
    } catch (const NothingThere&) {
        // no file and no problem: a look finds nothing there
    }
    return opened;
}

OpenedPath openAgain(const FilePlace& place, Access access, Opening opening) {
    OpenedPath opened;
    opened.place.name = place.name;
    try {
        opened.place.directory = copyOf(place.directory);
        opened.file = Walk(access, opening).openLast(opened.place.directory, place.name);
    } catch (const Refusal& refusal) {
        opened.problem = refusal.problem;
    } catch (const NothingThere&) {
        // no file and no problem: a look finds nothing there
    }
    return opened;
}

}  // namespace kavelmir
