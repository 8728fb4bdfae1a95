#pragma once
// High-score tests run in a fresh temporary directory of their own (the game
// keeps its file in the current directory), on a fresh console, with an empty
// table and a small theme of their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/high_scores.hpp"
#include "engine/screens/questions.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "support/console_fixture.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

inline constexpr std::string_view kTestAnonymous = "Nobody At All";
inline constexpr std::string_view kTestYouMarker = "*** YOU ***";

// The tests' theme: only the names and the marker the table shows.
[[nodiscard]] const Theme& scoreTestTheme();

class ScoreDirTest : public ConsoleTest {
protected:
    ScoreDirTest() { stopPrompt = kStopPrompt; }  // the game's stops are looked at
    void SetUp() override;
    void TearDown() override;

    std::string directory;             // the temporary directory, the current one during the test
    RunContext run{scoreTestTheme()};  // an empty table, the file in `directory`
    GameState& game = run.game;

private:
    std::string startDirectory;
};

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> fileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> tableBytes(const HighScoreTable& table);

HighScoreEntry scoreEntry(std::string_view name, std::int32_t score, std::string_view date = "12-01-1995",
                          bool dead = false);
// Twenty riders from $250,000 down in steps of $12,000; every fourth died.
HighScoreTable fullTable();

// A game at its end with the given money and health, ready for finishGame.
GameState endedGame(std::int32_t cash, std::int32_t bank, std::int32_t debt, std::int16_t health = 100);

// A row of the table as the screen shows it: the score's text, the date and
// the name from column 5, ten blanks apart, and the death mark at column 70.
std::string tableRow(std::string_view score, std::string_view date, std::string_view name, bool dead = false);

// Keys that type `text` and then Enter.
std::vector<std::string> typed(std::string_view text);

// Runs `body`, which is to end in the fatal stop; returns its exit status, or
// nothing when it returned normally. A key for the stop's pause is queued.
std::optional<int> stopStatusOf(const std::function<void()>& body);

// Runs `body` in a child process that cannot override file permissions (as
// root it first becomes nobody) and hands back the text `body` returned (or
// a text saying how the child failed). Nothing when it could not give up root.
std::optional<std::string> runWithoutPrivileges(const std::function<std::string()>& body);

// Runs `body` in a child process that may take `seconds` at most, for what
// must never wait (a FIFO nobody writes to): the text `body` returned, or
// one that says it was still waiting.
std::string runWithin(unsigned seconds, const std::function<std::string()>& body);

}  // namespace kavelmir
