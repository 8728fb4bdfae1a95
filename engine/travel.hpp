#pragma once

namespace kavelmir {

struct GameState;

// Where the travel menu leaves the player: at the same place (back to the
// board), or travelled elsewhere, which ends the day.
enum class Journey { stayed, travelled };

// The destination list; a journey elsewhere plays the banner.
Journey travelMenu(GameState& game);

}  // namespace kavelmir
