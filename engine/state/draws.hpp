#pragma once
// Draws as the game writes them: the float from the random source is widened
// first and the whole expression is formed in double before it is floored or
// rounded, so that every product comes out the same on every machine. Each draw()
// is one step of the random source, so callers take it even where its result
// is not needed.

#include <cmath>
#include <cstdint>

namespace kavelmir {

// The random source: 24 bits of state. A run owns one; its state can be read
// and set so that a run can be replayed from where it stood.
struct RandomSource {
    std::uint32_t state = 0x050000;  // as a program finds it before the seeding
};

// The next value, uniform in [0, 1).
[[nodiscard]] float rnd(RandomSource& random);
// Seeding takes the time of day.
void seedRandom(RandomSource& random, float t);
// Only the low 24 bits of `state` count.
void setRandomState(RandomSource& random, std::uint32_t state);

// One draw, widened.
[[nodiscard]] inline double draw(RandomSource& random) { return static_cast<double>(rnd(random)); }

// int(x): the floor, as a 32-bit whole number. Every expression the game
// floors stays well inside that range.
[[nodiscard]] inline std::int32_t floorOf(double x) { return static_cast<std::int32_t>(std::floor(x)); }

// "Rounded": to the nearest whole number, halves to even.
[[nodiscard]] inline std::int32_t roundedOf(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

}  // namespace kavelmir
