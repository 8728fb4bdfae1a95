#include "engine/high_scores.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/high_scores/score_file.hpp"
#include "engine/high_scores/screen.hpp"
#include "engine/high_scores/table.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Asks for the name of a new entry; the answer is typed in blue.
std::string askHighScoreName(const RunContext& run) {
    printLine(" Congratulations!  You made the High Scores list!");
    setQuestionColours();
    setCursorVisible(true);
    printText(" Please enter your name: ");
    setColor(layout::table::kNameEntry);
    std::string name = readName(themeText(run, Slot::anonymous_name));
    setCursorVisible(false);
    return name;
}

template <std::size_t N>
void fillField(std::array<char, N>& field, std::string_view text) {
    const std::string padded = fixedField(text, N);
    std::copy(padded.begin(), padded.end(), field.begin());
}

HighScoreEntry makeEntry(std::string_view name, std::int32_t netWorth, bool died) {
    HighScoreEntry entry;
    fillField(entry.name, name);
    entry.score = netWorth;
    fillField(entry.date, today());
    entry.dead = died ? std::int16_t{-1} : std::int16_t{0};
    return entry;
}

using layout::table::kLastNoteRow;
using layout::table::kLockNoticeRow;
constexpr int kLockNoticeTicks = 18;  // about a second of waiting before the notice

// `text` from `row`, `column` on, cut where it would run past kLastNoteRow.
// Written without the fit test, so that it starts exactly there.
void printNote(int row, int column, std::string_view text) {
    const int room = (kLastNoteRow - row) * kScreenColumns + kScreenColumns - column + 1;
    locate(row, column);
    writeCharacters(text.substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

// Another program holds the file (it is saving, or it is something else
// that has locked it): the game waits for it, and after about a second says
// why it stands still. Ctrl+C ends the wait like any other.
void waitForScoreFileLock(const OpenScoreFile& file) {
    for (int waited = 0; !tryLockScoreFile(file); ++waited) {
        if (waited == kLockNoticeTicks) {
            setNormalColours();
            printNote(kLockNoticeRow, 1, " Waiting for " + file.path() + ", which another program is using...");
        }
        waitTicks(1);
    }
}

// Under the table: the file held something else, and its bytes are kept.
void showKeptAsideNote(const std::string& scoreFile, const std::string& keptAs) {
    const int row = std::min(cursorRow() + 1, kLastNoteRow);
    setColor(layout::table::kNote);
    printNote(row, layout::table::kScoreColumn, "The old " + scoreFile + " was not a score table: kept as " + keptAs);
}

}  // namespace

void loadHighScores(RunContext& run) {
    std::string failure;
    try {
        // A file of any other length leaves the table empty.
        OpenScoreFile file = openScoreFile(run.scoreFilePath, ScoreFileUse::read);
        waitForScoreFileLock(file);
        run.highScores = readLockedScoreFile(file).value_or(HighScoreTable{});
        return;
    } catch (const ScoreFileError& error) {
        failure = error.message;
    }
    stopWithError(failure);
}

SavedHighScore saveHighScores(RunContext& run, const HighScoreEntry& entry) {
    std::string failure;
    try {
        OpenScoreFile file = openScoreFile(run.scoreFilePath, ScoreFileUse::save);
        waitForScoreFileLock(file);
        MergedHighScores merged = saveIntoLockedScoreFile(file, run.highScores, entry);
        run.highScores = merged.table;
        return SavedHighScore{merged.place, std::move(merged.keptAs)};
    } catch (const ScoreFileError& error) {
        failure = error.message;
    }
    // Only here, with the file closed and unlocked: the stop waits for a key.
    stopWithError(failure);
}

void finishGame(RunContext& run) {
    GameState& game = run.game;
    showStatusPanel(run);
    const std::int32_t netWorth = saturated<std::int32_t>(static_cast<std::int64_t>(game.cash) - game.debt + game.bank);
    game.cash = netWorth;
    const bool died = game.health <= 0;

    SavedHighScore saved;
    if (findHighScorePlace(run.highScores, netWorth)) {
        const std::string name = askHighScoreName(run);
        saved = saveHighScores(run, makeEntry(name, netWorth, died));
    }
    showHighScoreScreen(run.theme, run.highScores, saved.place, netWorth, died);
    if (saved.keptAs) {
        showKeptAsideNote(run.scoreFilePath, *saved.keptAs);
    }
}

}  // namespace kavelmir
