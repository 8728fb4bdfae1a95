/*
 * Plays the whole program against the scripted console and records how it ended. playScenario sets
 * up directory, clock and keys, runs the game until it exits or runs out of keys, and collects the
 * outcome. playAlong builds on it: it replays the scenario from the start with one more key each
 * time and uses movedOn to decide whether that key stays.
 */
#include "support/scenario.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/high_scores.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/run_context.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace fs = std::filesystem;

namespace {

// A fresh directory to play in, removed again with everything in it.
device::LocalTime clockOn(const std::string& date) {
    device::LocalTime clock;
    if (date.size() != 10) {
        throw std::invalid_argument("the date is mm-dd-yyyy: " + date);
    }
    // The fields are cut out by position: 12-05-1996 gives month 12, day 5 and year 1996.
    clock.month = std::stoi(date.substr(0, 2));
    clock.day = std::stoi(date.substr(3, 2));
    clock.year = std::stoi(date.substr(6, 4));
    return clock;
}

// A missing file gives no value, while an empty one gives an empty string, so the two stay
// distinct.
std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Only these figures are compared; a change in another field alone does not count as a difference.
bool sameState(const GameState& a, const GameState& b) {
    auto figures = [](const GameState& g) {
        return std::tuple(g.cash, g.bank, g.debt, g.health, g.freeSpace, g.carried, g.heat, g.location, g.guns, g.day,
                          g.year);
    };
    return figures(a) == figures(b);
}

}  // namespace

ScenarioOutcome playScenario(const Scenario& scenario) {
    if (scenario.theme == nullptr) {
        throw std::invalid_argument("a scenario needs a theme");
    }
    const ScratchDirectory directory;
    if (!directory.ready()) {
        throw std::runtime_error("cannot create a directory to play in");
    }
    if (scenario.scoreFileAtStart) {
        // The name is relative, so the scratch directory must be in place before this write and
        // before the game runs.
        std::ofstream out(kHighScoreFileName, std::ios::binary);
        out << *scenario.scoreFileAtStart;
    }
    scripted::reset();
    scripted::setLocalTime(clockOn(scenario.today));
    scripted::pushKeys(scenario.keys);

    ScenarioOutcome outcome;
    // Declared outside the try block so that the game's state can still be read after the
    // exception.
    RunContext run(*scenario.theme);
    try {
        outcome.exitStatus = runProgram(run, {}, scenario.randomState);
    } catch (const scripted::KeysExhausted&) {
        // The game waits for a key nobody typed: the end of the scenario.
    }
    outcome.game = run.game;
    outcome.screen = screenFrame();
    outcome.ticks = scripted::ticks();
    outcome.keys = scenario.keys;
    outcome.keysUsed = scenario.keys.size() - scripted::keysLeft();
    // Has to be read before the return, while the scratch directory still exists.
    outcome.scoreFile = readWholeFile(kHighScoreFileName);
    closeConsole();
    return outcome;
}

bool movedOn(const ScenarioOutcome& before, const ScenarioOutcome& after) {
    return after.exitStatus || after.screen != before.screen || !sameState(after.game, before.game);
}

// The scenario is taken by value because its key list grows and shrinks during the search.
ScenarioOutcome playAlong(Scenario scenario, const KeyChooser& choose, std::size_t maxKeys) {
    ScenarioOutcome outcome = playScenario(scenario);
    while (!outcome.exitStatus) {
        const std::vector<std::string> candidates = choose(outcome);
        if (candidates.empty()) {
            return outcome;
        }
        // Checked before another key is tried: with maxKeys 3 a third key can still be kept, and
        // needing a fourth throws.
        if (scenario.keys.size() >= maxKeys) {
            throw std::runtime_error("the game needs more than " + std::to_string(maxKeys) + " keys:\n" +
                                     screenDump(outcome.screen));
        }
        bool advanced = false;
        for (const std::string& key : candidates) {
            scenario.keys.push_back(key);
            ScenarioOutcome next = playScenario(scenario);
            if (movedOn(outcome, next)) {
                outcome = std::move(next);
                advanced = true;
                break;
            }
            // An ignored key is taken out again, so that the next candidate is tried in its place
            // and not after it.
            scenario.keys.pop_back();
        }
        if (!advanced) {
            throw std::runtime_error("no key moves the game on from:\n" + screenDump(outcome.screen));
        }
    }
    return outcome;
}

std::string screenDump(const Frame& frame) {
    std::string out;
    // Rows count from 1. The bars make blanks at the edges of a row visible.
    for (int row = 1; row <= kScreenRows; ++row) {
        out += '|' + rowText(frame, row) + "|\n";
    }
    out += "cursor " + std::to_string(frame.cursorRow) + "," + std::to_string(frame.cursorColumn) +
           (frame.cursorVisible ? " shown\n" : " hidden\n");
    return out;
}

}  // namespace kavelmir
