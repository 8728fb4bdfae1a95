#pragma once
// The same frames through ncurses' optimised refresh, for comparison: the
// bytes it writes for each frame to a terminal of the given type.

#include <cstddef>
#include <vector>

#include "console/frame.hpp"

namespace kavelmir {

// Bytes written for each frame, or an empty list when ncurses cannot start
// on `terminalType`.
[[nodiscard]] std::vector<std::size_t> ncursesBytesPerFrame(const std::vector<Frame>& frames, const char* terminalType);

}  // namespace kavelmir
