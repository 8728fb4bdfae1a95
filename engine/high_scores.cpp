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
#include "console/key_tape.hpp"
#include "console/prompts.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/score_file.hpp"
#include "engine/high_scores/screen.hpp"
#include "engine/high_scores/table.hpp"
#include "engine/recording/recording.hpp"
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

// A replay asks nobody: where the name was asked it says that nothing is
// saved, and the name comes as it was typed, from the recording.
std::string replayHighScoreName(const RunContext& run) {
    printLine(" Congratulations!  You made the High Scores list!");
    setQuestionColours();
    printText(" A replay saves nothing; the name as typed: ");
    setColor(layout::table::kNameEntry);
    return readName(themeText(run, Slot::anonymous_name));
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

// The stop's text for a file the game cannot use, with the option that
// names another place where that would help.
[[noreturn]] void stopForScoreFile(const ScoreFileError& failure) {
    stopWithError(failure.message +
                  (failure.elsewhereHelps ? " (--score-file=PATH keeps the high scores elsewhere)" : ""));
}

}  // namespace

void loadHighScores(RunContext& run) {
    if (tapeIsPlaying()) {
        // A replay depends on nothing but its recording, and leaves the file
        // alone: its table starts empty and lives only in the run.
        run.highScores = HighScoreTable{};
        return;
    }
    ScoreFileError failure;
    try {
        // A file of any other length leaves the table empty.
        run.highScores = readScoreFile(run.scoreFilePath).value_or(HighScoreTable{});
        return;
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    stopForScoreFile(failure);
}

void checkHighScoresCanBeSaved(const RunContext& run) {
    if (tapeIsPlaying()) {
        return;  // a replay saves nothing, so any file will do
    }
    ScoreFileError failure;
    try {
        checkScoreFileWritable(run.scoreFilePath);
        return;
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    stopForScoreFile(failure);
}

SavedHighScore saveHighScores(RunContext& run, const HighScoreEntry& entry) {
    ScoreFileError failure;
    try {
        MergedHighScores merged = mergeIntoScoreFile(run.scoreFilePath, run.highScores, entry);
        run.highScores = merged.table;
        return SavedHighScore{merged.place, std::move(merged.keptAs)};
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    // Only here, with the file closed and unlocked: the stop waits for a key.
    stopForScoreFile(failure);
}

void finishGame(RunContext& run) {
    GameState& game = run.game;
    showStatusPanel(run);
    const std::int32_t netWorth = saturated<std::int32_t>(static_cast<std::int64_t>(game.cash) - game.debt + game.bank);
    game.cash = netWorth;
    const bool died = game.health <= 0;

    SavedHighScore saved;
    if (tapeIsPlaying()) {
        // Whether the name was asked depended on the recorder's own table:
        // the recording's mark says so, and the entry goes into the replay's
        // table only.
        if (tapeTakeMark()) {
            const std::string name = replayHighScoreName(run);
            saved.place = findHighScorePlace(run.highScores, netWorth);
            if (saved.place) {
                insertHighScore(run.highScores, *saved.place, makeEntry(name, netWorth, died));
            }
        }
    } else if (findHighScorePlace(run.highScores, netWorth)) {
        tapeRecordLine(kNameEntryLine);  // before the name's keys, for a replay to find them
        const std::string name = askHighScoreName(run);
        saved = saveHighScores(run, makeEntry(name, netWorth, died));
    }
    showHighScoreScreen(run.theme, run.highScores, saved.place, netWorth, died);
    if (saved.keptAs) {
        showKeptAsideNote(run.scoreFilePath, *saved.keptAs);
    }
}

}  // namespace kavelmir
