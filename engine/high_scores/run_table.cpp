#include "engine/high_scores/run_table.hpp"

#include <string>
#include <utility>

#include "console/console.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/table.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

namespace {

// The stop's text for a file the game cannot use, with the option that
// names another place where that would help.
[[noreturn]] void stopForScoreFile(const ScoreFileError& failure) {
    stopWithError(failure.message +
                  (failure.elsewhereHelps ? " (--score-file=PATH keeps the high scores elsewhere)" : ""));
}

// Takes a step on the file briefly; when another program holds it past
// that, says so below the name entry and takes it again as long as it takes.
template <class Step>
auto explainingTheWait(const RunContext& run, Step step) {
    auto result = step(LockWait::briefly);
    if (result.heldByAnother) {
        showLockNotice(run.scoreFilePath);
        waitTicks(1);  // shows it
        result = step(LockWait::untilFree);
    }
    return result;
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
        const ScoreFileRead read = explainingTheWait(
            run, [&run](LockWait wait) { return readScoreFile(run.scoreFilePath, run.scoreFilePlace, wait); });
        run.highScores = read.table.value_or(HighScoreTable{});
        return;
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    stopForScoreFile(failure);
}

void checkHighScoresCanBeSaved(RunContext& run) {
    if (isReplay(run)) {
        return;  // a replay saves nothing, so any file will do
    }
    ScoreFileError failure;
    try {
        checkScoreFileWritable(run.scoreFilePath, run.scoreFilePlace);
        return;
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    stopForScoreFile(failure);
}

MergedHighScores mergeIntoScoreFile(const std::string& path, FilePlace& place, const HighScoreTable& fallback,
                                    const HighScoreEntry& entry, LockWait wait) {
    ScoreFileSave save = startScoreFileSave(path, place, wait);
    MergedHighScores merged;
    if (save.heldByAnother) {
        merged.heldByAnother = true;
        return merged;
    }
    merged.table = save.table.value_or(fallback);
    merged.place = findHighScorePlace(merged.table, entry.score);
    if (merged.place) {
        insertHighScore(merged.table, *merged.place, entry);
        merged.keptAs = writeScoreFile(save, merged.table);
    }
    finishScoreFileSave(save);
    return merged;
}

SavedHighScore saveHighScores(RunContext& run, const HighScoreEntry& entry) {
    ScoreFileError failure;
    try {
        MergedHighScores merged = explainingTheWait(run, [&run, &entry](LockWait wait) {
            return mergeIntoScoreFile(run.scoreFilePath, run.scoreFilePlace, run.highScores, entry, wait);
        });
        run.highScores = merged.table;
        return SavedHighScore{merged.place, std::move(merged.keptAs)};
    } catch (const ScoreFileError& error) {
        failure = error;
    }
    // Only here, with the file closed and unlocked: the stop waits for a key.
    stopForScoreFile(failure);
}

}  // namespace kavelmir
