/*
 * Tries random states in rising order until the caller's predicate accepts one, then restores the
 * state the source had before.
 */
#include "support/random_search.hpp"

#include "console/console.hpp"
#include "engine/state/draws.hpp"

namespace kavelmir {

std::optional<std::uint32_t> findRandomState(RandomSource& random, const std::function<bool()>& wanted,
                                             std::uint32_t from, std::uint32_t step) {
    const std::uint32_t saved = random.state;
    std::optional<std::uint32_t> found;
    // The 64-bit counter cannot wrap round when a large step is added to a 32-bit start. The step
    // must not be zero.
    for (std::uint64_t state = from; state < (1U << 24); state += step) {
        setRandomState(random, static_cast<std::uint32_t>(state));
        if (wanted()) {
            found = static_cast<std::uint32_t>(state);
            break;
        }
    }
    setRandomState(random, saved);
    return found;
}

}  // namespace kavelmir
