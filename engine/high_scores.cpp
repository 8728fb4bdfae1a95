#include "engine/high_scores.hpp"

#include "engine/game_state.hpp"

// Placeholder until the high-score table is built: the main loop already
// calls these at their places.
HighScoreTable& highScores() {
    static HighScoreTable table{};
    return table;
}
void loadHighScores() {}
void finishGame(GameState& /*game*/) {}
void saveHighScores() {}
