#pragma once
// Draws as the game writes them: the float from the random source is widened
// first and the whole expression is formed in double before it is floored or
// rounded, so that every product comes out the same on every machine. Each draw()
// is one step of the random source, so callers take it even where its result
// is not needed.

#include <cmath>
#include <cstdint>

namespace kavelmir {

// The random source: rnd() is the next value, uniform in [0, 1). Seeding
// takes the time of day; the state can be read and set so that a run can be
// replayed from where it stood.
[[nodiscard]] float rnd();
void seedRandom(float t);
[[nodiscard]] std::uint32_t randomState();
void setRandomState(std::uint32_t state);

// One draw, widened.
[[nodiscard]] inline double draw() { return static_cast<double>(rnd()); }

// int(x): the floor, as a 32-bit whole number. Every expression the game
// floors stays well inside that range.
[[nodiscard]] inline std::int32_t floorOf(double x) { return static_cast<std::int32_t>(std::floor(x)); }

// "Rounded": to the nearest whole number, halves to even.
[[nodiscard]] inline std::int32_t roundedOf(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

}  // namespace kavelmir
