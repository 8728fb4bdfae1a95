/*
 * Keeps a player's name and secret for a world table in a small file, and finds or makes the
 * directory for it. Reading and writing both reach the file through the shared path opener, and
 * both report trouble as one line that begins with the path. A missing file is told apart from an
 * unreadable one by an empty error, which lets the caller claim a name only when no key is there.
 * The two validators judge text from a key file and also text that a player types or a table
 * sends.
 */
#include "apps/world_key.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/utf8.hpp"
#include "engine/files/descriptor.hpp"
#include "engine/files/players_path.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kLargestKeyFile = 1024;
constexpr std::size_t kLongestSecret = 256;
constexpr std::size_t kLongestName = 30;
constexpr std::size_t kLongestShownPath = 120;

constexpr std::string_view kNoKey = "holds no world table's key";

std::string failure(const std::string& path, const PathProblem& problem) {
    return cutInTheMiddle(path, kLongestShownPath) + ": " + describe(problem);
}

std::string failure(const std::string& path, int error) { return failure(path, PathProblem{error, {}}); }

bool makeDirectory(const std::string& path, std::string& error) {
    // A directory already there is accepted with the mode it has. One level is made at a time, so
    // the parent must exist.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    error = failure(path, errno);
    return false;
}

}  // namespace

std::optional<std::string> worldDataDirectory(std::string& error) {
    std::string base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is passed over in favour of HOME, so the key's place does not
    // depend on the current directory.
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
        if (!makeDirectory(base, error)) {
            return std::nullopt;
        }
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            error = "neither XDG_DATA_HOME nor HOME names a directory to keep the world table's key in";
            return std::nullopt;
        }
        // From the outside in, since each mkdir needs its parent.
        for (const char* part : {"/.local", "/.local/share"}) {
            if (!makeDirectory(std::string(home) + part, error)) {
                return std::nullopt;
            }
        }
        base = std::string(home) + "/.local/share";
    }
    std::string directory = base + "/kavelmir";
    if (!makeDirectory(directory, error)) {
        return std::nullopt;
    }
    return directory;
}

bool isWorldSecret(std::string_view text) {
    if (text.empty() || text.size() > kLongestSecret) {
        return false;
    }
    for (const char c : text) {
        // No blank and no line end is among these, so a secret stays one header value and one line
        // of the key file.
        const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                          c == '_' || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
        if (!safe) {
            return false;
        }
    }
    return true;
}

bool isWorldName(std::string_view text) {
    if (text.empty() || text.size() > kLongestName || text.front() == ' ' || text.back() == ' ') {
        return false;
    }
    for (const char c : text) {
        // Where char is signed, bytes from 128 up are negative and fail the first test; where it
        // is unsigned, they fail the second.
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

ReadFile readOwnFile(const std::string& path, std::size_t largest, std::string_view tooLarge) {
    const OpenedPath opened = openPlayersPath(path, Access::readOnly, Opening::existingOrNothing);
    if (opened.problem) {
        return {std::nullopt, failure(path, *opened.problem)};
    }
    // No file: neither text nor error, which callers must tell apart from an empty file, whose
    // text is present.
    if (!opened.file.isOpen()) {
        return {};
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = retryInterrupted([&] { return ::read(opened.file.get(), buffer.data(), buffer.size()); });
        if (n < 0) {
            return {std::nullopt, failure(path, errno)};
        }
        if (n == 0) {
            return {std::move(text), {}};
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
        // Tested after each piece, so at most one buffer more than `largest` is ever held, even if
        // the file grows while it is read.
        if (text.size() > largest) {
            return {std::nullopt, failure(path, PathProblem{0, std::string(tooLarge)})};
        }
    }
}

KeptKey readWorldKey(const std::string& path) {
    const ReadFile kept = readOwnFile(path, kLargestKeyFile, "is too long to be a world table's key");
    if (!kept.text) {
        return {std::nullopt, kept.error};
    }
    // The secret on the first line, the name on the second.
    const std::string& text = *kept.text;
    const std::size_t firstEnd = text.find('\n');
    const std::size_t secondEnd = firstEnd == std::string::npos ? firstEnd : text.find('\n', firstEnd + 1);
    // Exactly two lines, each with its end. In "abc\nJan\n" the line ends are at 3 and 7 and the
    // size is 8, so the secret is "abc" and the name "Jan". A file cut short or with anything
    // after the second line is refused.
    if (secondEnd == std::string::npos || secondEnd + 1 != text.size()) {
        return {std::nullopt, failure(path, PathProblem{0, std::string(kNoKey)})};
    }
    // The struct has the name first, the file the secret first.
    WorldKey key{text.substr(firstEnd + 1, secondEnd - firstEnd - 1), text.substr(0, firstEnd)};
    if (!isWorldSecret(key.secret) || !isWorldName(key.name)) {
        return {std::nullopt, failure(path, PathProblem{0, std::string(kNoKey)})};
    }
    return {std::move(key), {}};
}

std::string writeWorldKey(const std::string& path, const WorldKey& key) {
    // The place by the player's-path rule; the file made there with O_EXCL
    // and its mode at the making, so that nobody else may read it at any
    // moment.
    const OpenedPath opened = openPlayersPath(path, Access::readOnly, Opening::existingOrNothing);
    if (opened.problem) {
        return failure(path, *opened.problem);
    }
    // A file found here is refused at once; O_EXCL below refuses one made between this look and
    // the making.
    if (opened.file.isOpen()) {
        return failure(path, EEXIST);
    }
    if (!opened.place.directory.isOpen()) {
        return failure(path, ENOENT);
    }
    // Made relative to the directory already opened, so a change to the path since then cannot
    // lead elsewhere.
    Descriptor file(retryInterrupted([&] {
        return ::openat(opened.place.directory.get(), opened.place.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!file.isOpen()) {
        return failure(path, errno);
    }
    const std::string text = key.secret + "\n" + key.name + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n =
            retryInterrupted([&] { return ::write(file.get(), text.data() + written, text.size() - written); });
        // A write may take only part, so the loop goes on from `written`. A result of 0 counts as
        // an input/output error, or the loop might never end. errno is saved before unlinkat can
        // change it, and the partial file is removed because it would block the next attempt.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            (void)::unlinkat(opened.place.directory.get(), opened.place.name.c_str(), 0);
            return failure(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Errors in storing the data may show only at fsync or close, so both must succeed before the
    // key counts as kept.
    if (::fsync(file.get()) != 0 || !file.close()) {
        return failure(path, errno);
    }
    return {};
}

}  // namespace kavelmir
