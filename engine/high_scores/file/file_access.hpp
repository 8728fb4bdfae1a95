#pragma once
// Reaching the score file through the path the player gave, by the rules of
// engine/files/players_path.hpp (nobody else's link anywhere on the path, no
// hard link in a directory others may write to, no kernel file), and the
// messages a failing file operation stops the game with.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/players_path.hpp"

namespace kavelmir {

// `path` as a message shows it: a very long one (a path may be thousands of
// bytes) loses its middle, so that the reason after it still fits.
[[nodiscard]] std::string shownPath(std::string_view path);

// Throw ScoreFileError: "PATH: reason". Every reason of the game's own names
// something about the file's place; of the system's, those that do.
[[noreturn]] void failWith(const std::string& path, int error);
[[noreturn]] void failBecause(const std::string& path, std::string_view reason);

// Writes all `size` bytes at `offset` (a short write is an error).
void writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& path);

// Opens the score file `path`: in the directory `place` holds when it is
// open (the one reached at the start of the run, wherever it has been
// renamed to since), else through the path, and then `place` keeps the
// directory for the next time. Fails with ScoreFileError.
[[nodiscard]] OpenedPath openScoreFile(const std::string& path, FilePlace& place, Access access, Opening opening);

// Through the path alone, for a look that keeps nothing.
[[nodiscard]] OpenedPath openScorePath(const std::string& path, Access access, Opening opening);

}  // namespace kavelmir
