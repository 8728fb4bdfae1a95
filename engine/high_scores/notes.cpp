#include "engine/high_scores/notes.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"

namespace kavelmir {

namespace {

using layout::table::kLastNoteRow;

// `text` from `row`, `column` on, cut where it would run past kLastNoteRow.
// Written without the fit test, so that it starts exactly there.
void printNote(int row, int column, std::string_view text) {
    const int room = (kLastNoteRow - row) * kScreenColumns + kScreenColumns - column + 1;
    locate(row, column);
    writeCharacters(text.substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

}  // namespace

void showLockNotice(std::string_view path) {
    setNormalColours();
    printNote(layout::table::kLockNoticeRow, 1,
              " Waiting for " + std::string(path) + ", which another program is using...");
}

void showKeptAsideNote(std::string_view path, std::string_view keptAs) {
    const int row = std::min(cursorRow() + 1, kLastNoteRow);
    setColor(layout::table::kNote);
    printNote(row, layout::table::kScoreColumn,
              "The old " + std::string(path) + " was not a score table: kept as " + std::string(keptAs));
}

}  // namespace kavelmir
