#pragma once

namespace kavelmir {

struct RunContext;

// Where the travel menu leaves the player: at the same place (back to the
// board), or travelled elsewhere, which ends the day.
enum class Journey { stayed, travelled };

// The destination list; a journey elsewhere plays the banner.
Journey travelMenu(RunContext& run);

}  // namespace kavelmir
