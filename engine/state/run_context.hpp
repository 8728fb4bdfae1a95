#pragma once
// One run of a program: everything it owns besides the console and the
// device (which stay the one global, behind the seam). A run is made once
// when the program starts and passed by reference to every step; nothing of
// a run lives anywhere else, so that two runs (two tests) share nothing.

#include <string>
#include <string_view>
#include <utility>

#include "engine/files/players_path.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/high_score_entry.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

struct RunContext {
    explicit RunContext(const Theme& chosenTheme, std::string scoreFile = kHighScoreFileName)
        : theme(chosenTheme), scoreFilePath(std::move(scoreFile)) {}

    const Theme& theme;           // the program's words
    GameState game;               // the game being played
    RandomSource random;          // every draw of every game of the run, in order
    HighScoreTable highScores{};  // as the file held it at the start or at the last save
    std::string scoreFilePath;    // the high-score file, read at the start and written at each save
    FilePlace scoreFilePlace;     // where the start found it: its directory, held for the saves
};

// One draw from the run's random source.
[[nodiscard]] inline double draw(RunContext& run) { return draw(run.random); }

[[nodiscard]] inline std::string_view themeText(const RunContext& run, Slot slot) { return run.theme.text(slot); }

}  // namespace kavelmir
