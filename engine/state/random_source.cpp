// The game's random source. The generator and its seeding are kept bit for
// bit so that a run can be replayed from its state.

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

std::uint32_t randomSourceState = 0x050000;

}  // namespace

float rnd() {
    // Unsigned arithmetic wraps modulo 2^32, and 2^24 divides that.
    randomSourceState = (randomSourceState * kMultiplier + kIncrement) & kStateMask;
    return static_cast<float>(randomSourceState) / 16777216.0F;
}

void seedRandom(float t) {
    const std::uint64_t pattern = bitsOf(static_cast<double>(t));
    const auto w3 = static_cast<std::uint32_t>((pattern >> 48) & 0xFFFF);
    const auto w2 = static_cast<std::uint32_t>((pattern >> 32) & 0xFFFF);
    randomSourceState = ((w3 ^ w2) << 8) | (randomSourceState & 0xFF);
}

std::uint32_t randomState() { return randomSourceState; }

void setRandomState(std::uint32_t state) { randomSourceState = state & kStateMask; }

}  // namespace kavelmir
