#pragma once
// What the terminal keeps of the world tables it plays at: for each table
// the name the player claimed there and the secret that proves it, in a file
// only the player may read (mode 0600) under the XDG data directory
// ($XDG_DATA_HOME/kavelmir, or ~/.local/share/kavelmir), reached by the same
// path rule as the high-score file. A lost secret loses the name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavelmir {

struct WorldKey {
    std::string name;
    std::string secret;
};

// The game's data directory, made (mode 0700) where it is missing; nothing,
// with `error` set, when there is no home to put it in or it cannot be made.
[[nodiscard]] std::optional<std::string> worldDataDirectory(std::string& error);

// A secret as a world table hands it out: safe to send in a header.
[[nodiscard]] bool isWorldSecret(std::string_view text);
// A name as a game's name entry takes it: 1 to 30 characters of codes 32 to
// 126, no blank at either end.
[[nodiscard]] bool isWorldName(std::string_view text);

// The whole of the file at `path`, reached by the high-score file's path
// rule; nothing when there is none. Throws ScoreFileError when it cannot be
// read, or says `tooLarge` when it holds more than `largest` bytes.
[[nodiscard]] std::optional<std::string> readOwnFile(const std::string& path, std::size_t largest,
                                                     std::string_view tooLarge);

// The key kept at `path`; nothing when there is none. Throws ScoreFileError
// when the file cannot be read or holds no key.
[[nodiscard]] std::optional<WorldKey> readWorldKey(const std::string& path);
// Keeps `key` in a new file at `path` that only the player may read; throws
// ScoreFileError, and never overwrites a file that is there.
void writeWorldKey(const std::string& path, const WorldKey& key);

}  // namespace kavelmir
