#pragma once
// Where the parts of an entry stand in a row of the high-score table, shared
// by the screen and the table as text, so that the two cannot drift apart.

#include <string_view>

namespace kavelmir {

inline constexpr std::string_view kHighScorePicture = "$$#,###,###,###";
inline constexpr std::string_view kHighScoreDeathMark = "(R.I.P.)";
inline constexpr int kHighScoreFirstRow = 4;  // entry 1's row; entry 20 stands on row 23
inline constexpr int kHighScoreScoreColumn = 5;
inline constexpr int kHighScoreGap = 10;  // blanks after the score and after the date
inline constexpr int kHighScoreDeathMarkColumn = 70;

}  // namespace kavelmir
