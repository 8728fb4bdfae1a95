#pragma once
// The program's spine: a run of games, each a run of days.

#include <cstdint>
#include <optional>
#include <string>

#include "console/device_settings.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

struct GameState;
struct RunContext;
struct Theme;

// What a program settles before its run starts: the device's settings, the
// high-score file, and perhaps the random state to start from.
struct RunSettings {
    DeviceSettings device;
    std::string scoreFile = kHighScoreFileName;
    // When given, replaces the state the seeding from the clock would give
    // (tests and the soak replay runs from a known state).
    std::optional<std::uint32_t> randomState;
    // The seed the random source starts from (--seed, --daily, a
    // recording's); without one, the time of day, as the clock gives it.
    std::optional<Seed> seed{};
};

// Makes the run of a program and plays games until the player declines
// another; returns the exit status.
int runProgram(const Theme& theme, const RunSettings& settings = {});

// The same on a run the caller made, so that a test can look at it
// afterwards. A fatal stop returns its status with the console already
// closed; anything else thrown passes through with the console open.
int runProgram(RunContext& run, const DeviceSettings& device = {},
               std::optional<std::uint32_t> randomState = std::nullopt, std::optional<Seed> seed = std::nullopt);

// Sets the state for a fresh game (startNewGame) and draws its year.
void newGame(RunContext& run);

// Moves the date one day on; yields the new day number (32 after the 31st,
// when the date keeps day 31).
int advanceDate(GameState& game);

}  // namespace kavelmir
