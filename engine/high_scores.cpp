/*
 * Closes a finished game: works out the net worth, records the result in the run, and offers it to
 * the high-score table before that table is shown. A live game that earns a place asks for a name
 * and saves through saveHighScores, while a replay takes its name entry from the recording. The
 * result is pushed before the name is known and completed through back(), so no other game may be
 * pushed in between.
 */
#include "engine/high_scores.hpp"

#include <optional>
#include <string>

#include "console/console.hpp"

#include "engine/high_scores/name_entry.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/screen.hpp"
#include "engine/high_scores/table.hpp"
#include "engine/recording/game_check.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

void finishGame(RunContext& run, GameEnd end) {
    GameState& game = run.game;
    showStatusPanel(run);
    // Widened to 64 bits before the sum: cash of 2,000,000,000 and 500,000,000 in the bank pass
    // the 2,147,483,647 an int32_t can hold.
    const std::int32_t netWorth = saturated<std::int32_t>(static_cast<std::int64_t>(game.cash) - game.debt + game.bank);
    game.cash = netWorth;
    const bool died = game.health <= 0;
    checkGameOnTape(run);
    run.finishedGames.push_back(FinishedGame{game.day, end, netWorth, died, std::nullopt});
    const std::string date = run.date.empty() ? today() : run.date;

    SavedHighScore saved;
    if (isReplay(run)) {
        // Whether the name was asked depended on the recorder's own table:
        // the recording's mark says so, and the entry goes into the replay's
        // table only.
        if (takeNameEntryFromTape(run)) {
            const std::string name = replayHighScoreName(run);
            run.finishedGames.back().name = name;
            saved.place = findHighScorePlace(run.highScores, netWorth);
            if (saved.place) {
                insertHighScore(run.highScores, *saved.place, makeHighScoreEntry(name, netWorth, died, date));
            }
        }
    } else if (findHighScorePlace(run.highScores, netWorth)) {
        markNameEntryOnTape(run);  // before the name's keys, for a replay to find them
        const std::string name = askHighScoreName(run);
        run.finishedGames.back().name = name;
        saved = saveHighScores(run, makeHighScoreEntry(name, netWorth, died, date));
    }
    showHighScoreScreen(run.theme, run.highScores, saved.place, netWorth, died);
    // A replay fills in the place alone, so only a live save can lead to this note.
    if (saved.keptAs) {
        showKeptAsideNote(run.scoreFilePath, *saved.keptAs);
    }
}

}  // namespace kavelmir
