#pragma once
// One whole game of the real engine on the scripted device, played by a
// trader who reads the screen: 31 days of buying low and selling high, with
// the lenders, the encounters and the high-score table on the way. Every
// frame the console hands to the device is kept, in order, as the terminal
// would be sent them.

#include <cstdint>
#include <string>
#include <vector>

#include "console/frame.hpp"

namespace kavelmir {

struct Theme;

struct WholeGameRun {
    std::vector<Frame> frames;      // every frame shown, the first one included
    std::vector<std::string> keys;  // the keys the trader typed, in order
    int exitStatus = -1;
    int days = 0;  // the day the game ended on
    int purchases = 0;
    int sales = 0;
    int chaseRounds = 0;
    int journeys = 0;
    bool enteredHighScores = false;
};

// Plays from `randomState` (the state right after the program's seeding) to
// the answer N to "Play again?". Throws std::runtime_error, with the screen,
// when the trader finds no key that moves the game on.
[[nodiscard]] WholeGameRun playWholeGame(const Theme& theme, std::uint32_t randomState);

}  // namespace kavelmir
