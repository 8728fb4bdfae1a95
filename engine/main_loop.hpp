#pragma once
// The program's spine: a run of games, each a run of days.

#include <cstdint>
#include <optional>

#include "console/device_settings.hpp"

namespace kavelmir {

struct GameState;
struct Theme;

// Plays games until the player declines another; returns the exit status.
// The device is opened with `device`. `randomState`, when given, replaces the
// state the seeding from the clock would give (tests and the soak replay runs
// from a known state).
int runProgram(const Theme& theme, const DeviceSettings& device = {},
               std::optional<std::uint32_t> randomState = std::nullopt);

// The same on a state the caller owns (a fresh GameState), so that a test can
// look at it afterwards. A fatal stop returns its status with the console
// already closed; anything else thrown passes through with the console open.
int runProgram(GameState& game, const Theme& theme, std::optional<std::uint32_t> randomState,
               const DeviceSettings& device = {});

// Sets the state for a fresh game and reads the theme's places and goods.
void newGame(GameState& game);

// Moves the date one day on; yields the new day number (32 after the 31st,
// when the date keeps day 31).
int advanceDate(GameState& game);

}  // namespace kavelmir
