#pragma once
// Long runs of random keys through the whole program, many games each, with
// the game state checked between every two keys: whatever the player types,
// the goods, the space, the weapons, the market and the health stay in step.
// The soak test and the soak benchmark both run it; neither adds checks of
// its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavelmir {

struct Theme;

// The keys a restless player hits, the useful ones more often. The sequence
// depends only on `seed` (std::mt19937's output is fixed by the language).
[[nodiscard]] std::vector<std::string> soakKeys(std::size_t count, std::uint32_t seed);

// How much of the game a soak reached: a soak that never met a chase proves
// nothing about chases.
struct SoakSeen {
    int runs = 0;  // program runs (each ends with N to "Play again?")
    int games = 0;
    int chaseRounds = 0;
    int wounds = 0;
    int doctors = 0;
    int spaceBought = 0;
    int weaponsBought = 0;
    int polls = 0;
    std::size_t keysUsed = 0;
};

struct SoakFailure {
    std::string what;
    std::size_t keyIndex = 0;  // the check failed before this key was taken
    std::string screen;        // the screen then, for the first failure only
};

struct SoakResult {
    SoakSeen seen;
    int failureCount = 0;
    std::vector<SoakFailure> failures;  // the first few
};

// Plays `keys` from `startState` (the state right after the program's
// seeding) until they run out: a run that ends with N starts the next one
// with the following keys and the random state where the last one left it.
// Plays in the current directory, where the high-score file is kept.
[[nodiscard]] SoakResult runSoak(const Theme& theme, std::uint32_t startState, const std::vector<std::string>& keys);

}  // namespace kavelmir
