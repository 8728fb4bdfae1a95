#pragma once
// One run of a program: everything it owns besides the console and the
// device (which stay the one global, behind the seam). A run is made once
// when the program starts and passed by reference to every step; nothing of
// a run lives anywhere else, so that two runs (two tests) share nothing.
//
// Its input is the run's too: in play the device's keys, with the tape
// empty; in a recorded run the device's keys, each written onto the tape as
// the game takes it; in a replay (or a verification) the tape's keys, the
// device read only for the player's say over the replay.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_tape.hpp"

#include "engine/files/players_path.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/high_score_entry.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

// How a game ended, as the rules decide: its last day played, the player
// killed, or a fatal dare taken.
enum class GameEnd : std::uint8_t { days, killed, dare };

// A game of the run, once it has ended.
struct FinishedGame {
    int days = 0;  // the day it ended on
    GameEnd end = GameEnd::days;
    std::int32_t netWorth = 0;
    bool dead = false;
    std::optional<std::string> name;  // typed (or replayed) for the high-score table
};

struct RunContext {
    explicit RunContext(const Theme& chosenTheme, std::string scoreFile = kHighScoreFileName)
        : theme(chosenTheme), scoreFilePath(std::move(scoreFile)) {}

    const Theme& theme;           // the program's words
    GameState game;               // the game being played
    RandomSource random;          // every draw of every game of the run, in order
    HighScoreTable highScores{};  // as the file held it at the start or at the last save
    std::string scoreFilePath;    // the high-score file, read at the start and written at each save
    FilePlace scoreFilePlace;     // where the start found it: its directory, held for the saves
    // The date the table's entries are stamped with, "12-24-2026": a
    // recorded run keeps the date it started on and its replay the date it
    // was recorded on; empty, the clock's date at each entry.
    std::string date;
    KeyTape tape;                             // the keys recorded or replayed
    int gameNumber = 0;                       // the game being played: 1, 2, ...
    std::vector<FinishedGame> finishedGames;  // in order
};

// Whether the keys of this run come from a recording.
[[nodiscard]] inline bool isReplay(const RunContext& run) { return run.tape.isPlaying(); }

// One draw from the run's random source.
[[nodiscard]] inline double draw(RunContext& run) { return draw(run.random); }

[[nodiscard]] inline std::string_view themeText(const RunContext& run, Slot slot) { return run.theme.text(slot); }

}  // namespace kavelmir
