// The game's random source. A saved replay and every reference case start
// from a state and expect the same draws after it, so neither the generator
// nor its seeding may change in any bit.

#include <bit>
#include <cstring>

#include "engine/state/draws.hpp"

namespace kavelmir {

namespace {

// The bits of a double as they lie in memory. The browser build's library
// lacks std::bit_cast; copying the bytes gives the same pattern.
std::uint64_t bitsOf(double value) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<std::uint64_t>(value);
#else
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
#endif
}

constexpr std::uint32_t kStateMask = 0xFFFFFF;  // the state is 24 bits wide
constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;

}  // namespace

float rnd(RandomSource& random) {
    // Unsigned arithmetic wraps modulo 2^32, and 2^24 divides that.
    random.state = (random.state * kMultiplier + kIncrement) & kStateMask;
    return static_cast<float>(random.state) / 16777216.0F;
}

void seedRandom(RandomSource& random, float t) {
    const std::uint64_t pattern = bitsOf(static_cast<double>(t));
    const auto w3 = static_cast<std::uint32_t>((pattern >> 48) & 0xFFFF);
    const auto w2 = static_cast<std::uint32_t>((pattern >> 32) & 0xFFFF);
    random.state = ((w3 ^ w2) << 8) | (random.state & 0xFF);
}

void setRandomState(RandomSource& random, std::uint32_t state) { random.state = state & kStateMask; }

}  // namespace kavelmir
