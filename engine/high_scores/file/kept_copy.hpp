#pragma once
// A score file of another length holds something that is not a table (an
// editor's stray line end, a cut-off copy), and a save must not destroy it:
// its bytes are first copied to PATH.bad beside it, readable by the player
// alone whatever the directory lets others do.

#include <sys/types.h>

#include <string>

#include "engine/high_scores/file/file_access.hpp"

namespace kavelmir {

// A score table is 920 bytes; anything much larger is no table gone wrong
// but something else, and copying it would fill the disk: such a file is
// left alone.
inline constexpr off_t kLargestKeptFile = off_t{1} << 20;

// Copies the open `file` whole to the first free name of PATH.bad,
// PATH.bad.1, ... (PATH.bad.999 the last) in the file's directory, mode 0600
// and the player's own group, synced; returns the copy's path. An earlier
// copy is never overwritten; a copy that cannot be finished is removed, so
// that the caller leaves the original untouched.
[[nodiscard]] std::string keepAside(const OpenedPath& file, const std::string& path);

}  // namespace kavelmir
