#include "engine/state/game_state.hpp"

#include <cstdio>

namespace kavelmir {

std::string dateText(const GameState& game) {
    if (game.day == 0) {
        return {};
    }
    char text[16];
    std::snprintf(text, sizeof text, "12-%02d-%04d", game.day % 100, game.year % 10000);
    return text;
}

}  // namespace kavelmir
