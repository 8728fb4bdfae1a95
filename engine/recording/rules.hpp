#pragma once
// The version of the game's rules: raised whenever a change could make a
// recorded game play differently (a draw taken or left, a rule, a text the
// game measures), so that a recording is never played by other rules than
// those it was made by. The kept recordings and their check lines guard it:
// their test fails when the game they replay changes while this stays.

namespace kavelmir {

inline constexpr int kRulesVersion = 1;

}  // namespace kavelmir
