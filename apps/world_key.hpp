#pragma once
// What the terminal keeps of the world tables it plays at: for each table
// the name the player claimed there and the secret that proves it, in a file
// only the player may read (mode 0600) under the XDG data directory
// ($XDG_DATA_HOME/kavelmir, or ~/.local/share/kavelmir), reached by the same
// path rule as the high-score file and recordings. A lost secret loses the
// name.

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

// What was read of a file, or why it could not be: "PATH: reason".
struct ReadFile {
    std::optional<std::string> text;  // nothing when there is no file (and no error)
    std::string error;
};

// The whole of the file at `path`, reached by the player's-path rule
// (engine/files/players_path.hpp), with the reason `tooLarge` when it holds
// more than `largest` bytes.
[[nodiscard]] ReadFile readOwnFile(const std::string& path, std::size_t largest, std::string_view tooLarge);

struct KeptKey {
    std::optional<WorldKey> key;  // nothing when none is kept (and no error)
    std::string error;
};

// The key kept at `path`; an error when the file cannot be read or holds
// no key.
[[nodiscard]] KeptKey readWorldKey(const std::string& path);
// Keeps `key` in a new file at `path` that only the player may read, never
// over a file that is there: empty, or why it could not.
[[nodiscard]] std::string writeWorldKey(const std::string& path, const WorldKey& key);

}  // namespace kavelmir
