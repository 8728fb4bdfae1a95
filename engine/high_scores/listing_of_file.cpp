// The table outside a game, for a program asked to print it.

#include <optional>
#include <string>

#include "engine/high_scores/file/file_access.hpp"
#include "engine/high_scores/file/score_file.hpp"
#include "engine/high_scores/listing.hpp"

namespace kavelmir {

HighScoreListing listHighScores(const std::string& scoreFile, LockWait wait) {
    HighScoreListing listing;
    try {
        const ScoreFileRead read = peekScoreFile(scoreFile, wait);
        if (read.heldByAnother) {
            listing.heldByAnother = shownPath(scoreFile);
            return listing;
        }
        // A missing file and one of the wrong length both come without a table; the blank one used
        // instead gives no lines.
        listing.text = highScoreListing(read.table.value_or(HighScoreTable{}));
    } catch (const ScoreFileError& error) {
        listing.error = error.message;
        return listing;
    }
    // Only a finished read gets here: a held file and a failed read have returned above, so
    // neither is reported as a table without scores.
    if (listing.text.empty()) {
        listing.text = "no high scores yet\n";
    }
    return listing;
}

}  // namespace kavelmir
