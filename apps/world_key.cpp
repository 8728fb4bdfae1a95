#include "apps/world_key.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/high_scores/file_access.hpp"
#include "engine/high_scores/score_file.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kLargestKeyFile = 1024;
constexpr std::size_t kLongestSecret = 256;
constexpr std::size_t kLongestName = 30;

// The one way this file reaches the disk: through the score file's opener,
// which follows only the player's own links. A missing file gives a closed
// descriptor and the directory it would be made in.
OpenedPath openKeyPath(const std::string& path) { return openScorePath(path, Access::readOnly, WhenMissing::leave); }

bool makeDirectory(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    error = path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

std::optional<std::string> worldDataDirectory(std::string& error) {
    std::string base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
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
        if (c < 32 || c > 126) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> readOwnFile(const std::string& path, std::size_t largest, std::string_view tooLarge) {
    const OpenedPath opened = openKeyPath(path);
    if (!opened.file.isOpen()) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = retryInterrupted([&] { return ::read(opened.file.get(), buffer.data(), buffer.size()); });
        if (n < 0) {
            failWith(path, errno);
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
        if (text.size() > largest) {
            failBecause(path, tooLarge);
        }
    }
}

std::optional<WorldKey> readWorldKey(const std::string& path) {
    const std::optional<std::string> kept = readOwnFile(path, kLargestKeyFile, "is too long to be a world table's key");
    if (!kept) {
        return std::nullopt;
    }
    const std::string& text = *kept;
    // The secret on the first line, the name on the second.
    const std::size_t firstEnd = text.find('\n');
    const std::size_t secondEnd = firstEnd == std::string::npos ? firstEnd : text.find('\n', firstEnd + 1);
    if (secondEnd == std::string::npos || secondEnd + 1 != text.size()) {
        failBecause(path, "holds no world table's key");
    }
    WorldKey key{text.substr(firstEnd + 1, secondEnd - firstEnd - 1), text.substr(0, firstEnd)};
    if (!isWorldSecret(key.secret) || !isWorldName(key.name)) {
        failBecause(path, "holds no world table's key");
    }
    return key;
}

void writeWorldKey(const std::string& path, const WorldKey& key) {
    const OpenedPath opened = openKeyPath(path);
    if (opened.file.isOpen()) {
        failWith(path, EEXIST);
    }
    if (!opened.directory.isOpen()) {
        failWith(path, ENOENT);
    }
    // O_EXCL and the mode at the making: nobody else may read it at any moment.
    Descriptor file(retryInterrupted([&] {
        return ::openat(opened.directory.get(), opened.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!file.isOpen()) {
        failWith(path, errno);
    }
    const std::string text = key.secret + "\n" + key.name + "\n";
    writeAllAt(file.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0, path);
    if (::fsync(file.get()) != 0 || !file.close()) {
        failWith(path, errno);
    }
}

}  // namespace kavelmir
