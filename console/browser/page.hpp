#pragma once
// What the browser device tells the program beyond the seam: settings the
// page was opened with.

#include <cstdint>
#include <optional>

namespace kavelmir::browser {

// The random state a test page asks the game to start from instead of the
// seeding from the clock; nothing on an ordinary page.
[[nodiscard]] std::optional<std::uint32_t> startingRandomState();

}  // namespace kavelmir::browser
