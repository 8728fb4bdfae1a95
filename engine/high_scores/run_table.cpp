#include "engine/high_scores/run_table.hpp"

#include <string>
#include <utility>

#include "console/console.hpp"
#include "engine/high_scores/score_file.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

namespace {

// The stop's text for a file the game cannot use, with the option that
// names another place where that would help.
[[noreturn]] void stopForScoreFile(const ScoreFileError& failure) {
    stopWithError(failure.message +
                  (failure.elsewhereHelps ? " (--score-file=PATH keeps the high scores elsewhere)" : ""));
}

}  // namespace

void loadHighScores(RunContext& run) {
    if (isReplay(run)) {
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
    if (isReplay(run)) {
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

}  // namespace kavelmir
