#pragma once
// Arithmetic on the game's numbers that can never overflow: results that
// would leave the range of their type stop at its limit.

#include <cstdint>
#include <limits>

namespace kavelmir {

template <typename T>
[[nodiscard]] constexpr T saturated(std::int64_t value) {
    if (value > std::numeric_limits<T>::max()) {
        return std::numeric_limits<T>::max();
    }
    if (value < std::numeric_limits<T>::min()) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

// a + b in the range of T.
template <typename T>
[[nodiscard]] constexpr T addSaturated(T a, std::int64_t b) {
    return saturated<T>(static_cast<std::int64_t>(a) + b);
}

}  // namespace kavelmir
