#pragma once
// The two shapes of random draw the market and the day use. Each call is one
// draw; the float is widened before it is scaled, and the product is formed
// before it is floored or rounded.

#include <cmath>

#include "console/console.hpp"

// int(rnd() x n): 0 to n - 1 for a whole n above 0.
[[nodiscard]] inline int drawFloor(double n) {
    return static_cast<int>(std::floor(static_cast<double>(rnd()) * n));
}

// rnd() x scale + offset, rounded to the nearest whole number, halves to even.
[[nodiscard]] inline int drawRounded(double scale, double offset = 0.0) {
    return static_cast<int>(std::nearbyint(static_cast<double>(rnd()) * scale + offset));
}
