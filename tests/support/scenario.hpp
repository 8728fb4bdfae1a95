#pragma once
// Playing the real game through the scripted device: a theme, the random
// state right after the program's seeding, the clock's date, the keys and
// the high-score file at the start. The run ends when the program does or
// when it polls for a key after the last one; then the state, the screen and
// the high-score file are there to look at.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/frame.hpp"
#include "engine/state/game_state.hpp"

namespace kavelmir {

struct Theme;

struct Scenario {
    const Theme* theme = nullptr;
    std::uint32_t randomState = 0;
    std::string today = "12-05-1996";  // mm-dd-yyyy, as the clock gives it
    std::vector<std::string> keys;
    std::optional<std::string> scoreFileAtStart;  // bytes of kavelmir.sco; none: no file
};

struct ScenarioOutcome {
    GameState game;
    Frame screen;
    std::optional<int> exitStatus;         // none: the game still waits for a key
    std::optional<std::string> scoreFile;  // kavelmir.sco at the end; none: no file
    std::uint32_t ticks = 0;               // the tick counter at the end
    std::vector<std::string> keys;         // the keys the run was given
    std::size_t keysUsed = 0;
};

// Runs the program once in a fresh temporary directory (the game keeps its
// high scores in the current directory), then goes back to where it was.
[[nodiscard]] ScenarioOutcome playScenario(const Scenario& scenario);

// Whether the run `after`, one key longer than `before`, got anywhere with
// that key: the program ended, or the screen or the state changed. A key the
// game ignores leaves both as they were.
[[nodiscard]] bool movedOn(const ScenarioOutcome& before, const ScenarioOutcome& after);

// Keys that could answer the screen the game waits at, best first; none to stop.
using KeyChooser = std::function<std::vector<std::string>(const ScenarioOutcome&)>;

// Plays on from the scenario's keys, one chosen key at a time. The game is
// the same for the same keys, so each step replays the run with one key more:
// the first candidate that the game does not simply ignore (the screen or the
// state changes, or the program ends) is kept. Throws std::runtime_error when
// no candidate moves the game on or more than `maxKeys` keys would be needed.
[[nodiscard]] ScenarioOutcome playAlong(Scenario scenario, const KeyChooser& choose, std::size_t maxKeys);

// The screen as text, row by row, for failure messages.
[[nodiscard]] std::string screenDump(const Frame& frame);

}  // namespace kavelmir
