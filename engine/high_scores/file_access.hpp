#pragma once
// Reaching the score file through the path the player gave, so that the game
// writes only where its player would expect. A symbolic link is followed only
// when it belongs to the player who runs the game (a player's own link to a
// shared table); anybody else's link, as one planted in a shared directory,
// is refused before anything is opened or created through it. Every name is
// looked at without following it, and what is then opened is checked against
// what was looked at, so that a link swapped in between is never followed.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavelmir {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    // Closes it now, for a caller to whom the close's own failure counts (a
    // delayed write error shows up here): errno tells why on false.
    [[nodiscard]] bool close();

private:
    int fd_ = -1;
};

// Repeats a system call that a signal interrupted (a resize, a return from
// Ctrl+Z) until it gives a result of its own.
template <class Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// `path` as a message shows it: a very long one (a path may be thousands of
// bytes) loses its middle, so that the reason after it still fits.
[[nodiscard]] std::string shownPath(std::string_view path);

// Throw ScoreFileError: "PATH: reason". Every reason of the game's own names
// something about the file's place; of the system's, those that do.
[[noreturn]] void failWith(const std::string& path, int error);
[[noreturn]] void failBecause(const std::string& path, std::string_view reason);

// Writes all `size` bytes at `offset` (a short write is an error).
void writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& path);

enum class Access {
    readOnly,
    readWrite,
    asMuchAsAllowed,  // for reading and writing, or else for reading only
};

enum class WhenMissing { create, leave };

struct OpenedPath {
    Descriptor file;       // not open when nothing is there (WhenMissing::leave)
    Descriptor directory;  // the directory in which `path` names the file
    std::string name;      // the file's name in `directory`: the last part of `path`
};

// Opens what `path` names (creating an empty file with WhenMissing::create),
// following only the player's own links; fails with ScoreFileError.
[[nodiscard]] OpenedPath openScorePath(const std::string& path, Access access, WhenMissing missing);

}  // namespace kavelmir
