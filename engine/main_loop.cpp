#include "engine/main_loop.hpp"

#include <string>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/daily_turn.hpp"
#include "engine/high_scores.hpp"
#include "engine/intro.hpp"
#include "engine/recording/game_check.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/screens/status_panel.hpp"
#include "engine/state/draws.hpp"
#include "engine/state/game_state.hpp"
#include "engine/state/run_context.hpp"
#include "engine/trading.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// The days of one game: each starts with the daily turn and ends with a
// journey; an encounter that ends the game skips the day's trading. Nothing
// during trading ends a game. A recording checks the game before each day.
GameEnd playDays(RunContext& run) {
    for (;;) {
        checkGameOnTape(run);
        if (runDailyTurn(run) == Outcome::gameOver) {
            return run.game.health <= 0 ? GameEnd::killed : GameEnd::dare;
        }
        Journey journey = Journey::stayed;
        while (journey != Journey::travelled) {
            showPriceBoard(run);
            journey = tradeMenu(run);
        }
        if (advanceDate(run.game) > kLastDay) {
            return GameEnd::days;
        }
    }
}

// "Play again?" on the bottom row; true for Y. The answer is not echoed.
bool askPlayAgain() {
    locate(layout::table::kPlayAgain);
    setCursorVisible(true);
    setQuestionColours();
    printText("Play again?");
    const Key key = waitForKeyIn("YN");
    setCursorVisible(false);
    return key == Key::character('Y');
}

}  // namespace

int runProgram(const Theme& theme, const RunSettings& settings) {
    RunContext run(theme, settings.scoreFile);
    return runProgram(run, settings.device, settings.randomState, settings.seed);
}

int runProgram(RunContext& run, const DeviceSettings& device, std::optional<std::uint32_t> randomState,
               std::optional<Seed> seed) {
    try {
        // The run's only seeding: every game draws from one sequence. A seed
        // stands for a time of day and seeds exactly as the clock would.
        seedRandom(run.random, seed ? seedValue(*seed) : timeOfDay());
        if (randomState) {
            setRandomState(run.random, *randomState);
        }
        openConsole(device, kStopPrompt, &run.tape);
        loadHighScores(run);
        checkHighScoresCanBeSaved(run);
        for (bool firstGame = true;; firstGame = false) {
            startGameOnTape(run);
            if (firstGame) {  // the introduction comes once a run, before its first game
                showIntro(run);
            }
            newGame(run);
            const GameEnd end = playDays(run);
            finishGame(run, end);
            if (!askPlayAgain()) {
                closeConsole();
                return 0;
            }
        }
    } catch (const ProgramStop& stop) {
        return stop.status;
    }
}

void newGame(RunContext& run) {
    startNewGame(run.game, run.theme);
    run.game.year = static_cast<std::int16_t>(roundedOf(draw(run) * 49 + 1950));  // 1950 to 1999
}

int advanceDate(GameState& game) {
    const int day = game.day + 1;
    if (day <= kLastDay) {
        game.day = static_cast<std::int16_t>(day);
    }
    return day;
}

}  // namespace kavelmir
