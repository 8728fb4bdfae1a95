// The date, the time of day and the random source. The generator and its
// seeding are kept bit for bit so that a run can be replayed from its state.

#include <bit>
#include <cstdio>

#include "console/console.hpp"
#include "console/device.hpp"

namespace {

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
    const auto pattern = std::bit_cast<std::uint64_t>(static_cast<double>(t));
    const auto w3 = static_cast<std::uint32_t>((pattern >> 48) & 0xFFFF);
    const auto w2 = static_cast<std::uint32_t>((pattern >> 32) & 0xFFFF);
    randomSourceState = ((w3 ^ w2) << 8) | (randomSourceState & 0xFF);
}

std::uint32_t randomState() { return randomSourceState; }

void setRandomState(std::uint32_t state) { randomSourceState = state & kStateMask; }

std::string today() {
    const device::LocalTime now = device::localTime();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
    return text;
}

float timeOfDay() {
    const device::LocalTime now = device::localTime();
    const int hundredths = ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
    // Below 2^24, so exact as a float; one float division rounds once.
    return static_cast<float>(hundredths) / 100.0F;
}
