#pragma once

namespace kavelmir {
struct GameState;

// The destination list; a journey elsewhere sets `travelled` and plays the banner.
void travelMenu(GameState& game);

}  // namespace kavelmir
