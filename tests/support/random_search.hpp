#pragma once
// Finding a random state that makes the game draw what a test needs. The
// generator has 2^24 states, so trying all of them is quick.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/state/draws.hpp"

namespace kavelmir {

// The first state from `from` on (in steps of `step`) for which `wanted`
// returns true. `wanted` is called with `random` already set to the state and
// may draw from it freely; `random` is put back as it was afterwards.
std::optional<std::uint32_t> findRandomState(RandomSource& random, const std::function<bool()>& wanted,
                                             std::uint32_t from = 0, std::uint32_t step = 1);

}  // namespace kavelmir
