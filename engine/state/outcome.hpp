#pragma once
// How an encounter, or the start of a day, leaves the game: a chase that
// kills the player and a fatal dare end it at once.

namespace kavelmir {

enum class Outcome { goesOn, gameOver };

}  // namespace kavelmir
