#include "engine/high_scores.hpp"

#include <string>

#include "console/key_tape.hpp"
#include "engine/high_scores/name_entry.hpp"
#include "engine/high_scores/notes.hpp"
#include "engine/high_scores/screen.hpp"
#include "engine/high_scores/table.hpp"
#include "engine/recording/recording.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/money.hpp"
#include "engine/state/run_context.hpp"

namespace kavelmir {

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
                insertHighScore(run.highScores, *saved.place, makeHighScoreEntry(name, netWorth, died));
            }
        }
    } else if (findHighScorePlace(run.highScores, netWorth)) {
        tapeRecordLine(kNameEntryLine);  // before the name's keys, for a replay to find them
        const std::string name = askHighScoreName(run);
        saved = saveHighScores(run, makeHighScoreEntry(name, netWorth, died));
    }
    showHighScoreScreen(run.theme, run.highScores, saved.place, netWorth, died);
    if (saved.keptAs) {
        showKeptAsideNote(run.scoreFilePath, *saved.keptAs);
    }
}

}  // namespace kavelmir
