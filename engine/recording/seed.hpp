#pragma once
// The seed a run's random source starts from, in the form the clock gives
// it: the seconds since midnight with hundredths, 0 to 86399.99. Every game
// the clock can start is reachable from a seed, and a seed written down
// starts the same game again on any machine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavelmir {

struct Seed {
    std::uint32_t hundredths = 0;  // below kSeedHundredthsInADay

    friend bool operator==(Seed, Seed) = default;
};

inline constexpr std::uint32_t kSeedHundredthsInADay = 24U * 60U * 60U * 100U;

// "43200", "43200.5" or "43200.25": whole seconds, optionally a point and one
// or two digits of hundredths, nothing else (no sign, blank or exponent).
// Nothing for any other text or a value from 86400 on.
[[nodiscard]] std::optional<Seed> parseSeed(std::string_view text);

// The seed as a recording names it, always with two decimals: "43200.25".
[[nodiscard]] std::string seedText(Seed seed);

// The value the random source is seeded with: the hundredths over 100 in one
// float division, the same rounding as the time of day it stands for.
[[nodiscard]] float seedValue(Seed seed);

// The seed of the time of day `hour`:`minute`:`second` and `hundredths`.
[[nodiscard]] Seed seedAt(int hour, int minute, int second, int hundredths);

// The day's game: one seed for each date, the same for everyone. The date is
// numbered in days from 1 January of the year 1 in the Gregorian calendar
// (that day is 0); the seed is that number times 1000003, modulo the 8640000
// hundredths of a day. 1000003 is prime and shares no factor with 8640000,
// so no two dates within 8640000 days share a seed, and one day to the next
// moves the seed by 10000.03 seconds. This formula is part of the game:
// changing it changes every daily game. `month` is 1 to 12, `day` 1 to 31,
// `year` 1 to 9999.
[[nodiscard]] Seed dailySeed(int year, int month, int day);

}  // namespace kavelmir
