#include "engine/high_scores/screen.hpp"

#include <cstddef>
#include <string_view>

#include "console/console.hpp"
#include "console/format.hpp"
#include "engine/screens/screen_layout.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

using namespace layout::table;

void showEntry(const HighScoreEntry& entry, int place, bool isNew) {
    locate(kFirstEntryRow + place - 1, kScoreColumn);
    setColor(isNew ? kHighlight : kEntry);
    formatUsing(kScorePicture, entry.score);
    printSpaces(kGap);
    printText(std::string_view(entry.date.data(), entry.date.size()));
    printSpaces(kGap);
    // Whatever bytes the name holds are shown as they are; it is at most 30
    // characters from column 50, so it never runs past the row.
    printText(trimmedRight(std::string_view(entry.name.data(), entry.name.size())));
    if (entry.dead != 0) {
        // After a name of more than 20 characters this lands on the next row.
        tabTo(kDeathMarkColumn);
        printText(kDeathMark);
    }
}

}  // namespace

void showHighScoreScreen(const Theme& theme, const HighScoreTable& table, std::optional<int> newPlace,
                         std::int32_t netWorth, bool died) {
    setColor(kTitle);
    clearScreen();
    tabTo(kTitleColumn);
    printLine("H I G H   S C O R E S");
    for (int place = 1; place <= kHighScoreEntries; ++place) {
        const HighScoreEntry& entry = table[static_cast<std::size_t>(place - 1)];
        if (entry.score > 0) {
            showEntry(entry, place, newPlace == place);
        }
    }
    if (!newPlace) {
        // Past column 5 after the last entry shown, so this starts a new row;
        // with no entry shown it stays on row 2.
        setColor(kHighlight);
        tabTo(kScoreColumn);
        formatUsing(kScorePicture, netWorth);
        printSpaces(30);
        printText(theme.text(Slot::you_marker));
        if (died) {
            tabTo(kDeathMarkColumn);
            printText(kDeathMark);
        }
    }
}

}  // namespace kavelmir
