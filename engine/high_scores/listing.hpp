#pragma once
// The high-score table as lines of UTF-8 text, for a terminal or a pipe.

#include <optional>
#include <string>

#include "engine/high_scores/file/score_file.hpp"
#include "engine/state/high_score_entry.hpp"

namespace kavelmir {

// One line for each entry the table screen shows (those scoring above 0), in
// table order, laid out as its row on the screen: the score in its picture
// from column 5, the date from column 30 and the name from column 50, and
// "(R.I.P.)" at column 70 for a death; after a name that reaches column 70
// the mark follows one blank later on the same line. Every byte of the date
// and the name is shown as its code-page-437 glyph, so no stored byte reaches
// the output as a control character. Trailing blanks are left out; the text
// is empty when no entry is shown.
[[nodiscard]] std::string highScoreListing(const HighScoreTable& table);

// The table as the file holds it now, as text for a terminal or a pipe,
// outside a game and without the console: one line for each entry shown,
// laid out as on the table screen, or "no high scores yet" when none would be
// shown (no file, a file of the wrong length, no score above 0). The file is
// read under the same shared lock as at a game's start, but never created or
// changed. While another program holds the file the look waits as `wait`
// says: a brief wait that gives up lists nothing and says so, for the caller
// to explain the wait and look again until the file is free.
struct HighScoreListing {
    std::string text;
    std::optional<std::string> error;          // the file could not be read: why, naming it; `text` is empty
    std::optional<std::string> heldByAnother;  // the file as messages name it, when a brief wait gave up
};
[[nodiscard]] HighScoreListing listHighScores(const std::string& scoreFile, LockWait wait);

}  // namespace kavelmir
