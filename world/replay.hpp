#pragma once
// The engine's verifier as a worker uses it: the rules this build plays, and
// what a recording's replay comes to.

#include <string>

#include "world/store.hpp"

namespace kavelmir::world {

// The rules version this worker was built with: the only one it claims.
[[nodiscard]] int replayRules();

// Replays `recording` and says what its first game came to. Run it where a
// fault cannot reach the worker (runIsolated).
[[nodiscard]] Outcome replayOutcome(const std::string& recording);

}  // namespace kavelmir::world
