#pragma once
// The reference screens of tests/golden: moments of the game written down
// whole. Each gives a scenario (theme, random state, date, keys, high-score
// file) and what the game must show and hold when the keys run out.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"
#include "support/scenario.hpp"

namespace kavelmir {

struct GoldenCase {
    std::string name;   // the file's stem
    std::string about;  // what the case shows, in words
    Scenario scenario;
    std::array<std::string, kScreenRows> rows;                  // UTF-8; '?' runs to the row's end are unknown
    std::array<std::vector<std::string>, kScreenRows> colours;  // 80 "fb" codes a row
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = false;
    std::vector<std::string> waitingFor;   // the wait's kind, then its keys where it has a set
    JsonValue state;                       // an object of GameState figures
    std::optional<std::string> scoreFile;  // bytes; none: no file
};

// Every *.json of the reference folder, in name order.
[[nodiscard]] std::vector<std::filesystem::path> goldenFiles(const std::filesystem::path& folder);
[[nodiscard]] GoldenCase loadGoldenCase(const std::filesystem::path& file);

// What differs between the outcome and the case, one line each; empty when
// they agree.
[[nodiscard]] std::vector<std::string> goldenDifferences(const GoldenCase& expected, const ScenarioOutcome& actual);

// Where the game's wait at the end differs from the case's `waiting_for`,
// one line each: every key that wait takes must move the game on, and a few
// that it does not take must leave the screen and the state as they were.
// Plays the scenario again with each of those keys added.
[[nodiscard]] std::vector<std::string> waitingDifferences(const GoldenCase& expected, const ScenarioOutcome& actual);

// Bytes from hexadecimal text and back.
[[nodiscard]] std::string bytesFromHex(const std::string& hex);
[[nodiscard]] std::string hexFromBytes(const std::string& bytes);

}  // namespace kavelmir
