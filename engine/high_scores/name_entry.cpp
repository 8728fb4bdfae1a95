#include "engine/high_scores/name_entry.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "console/console.hpp"
#include "console/format.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

// Asks for the name of a new entry; the answer is typed in blue.
std::string askHighScoreName(const RunContext& run) {
    printLine(" Congratulations!  You made the High Scores list!");
    setQuestionColours();
    setCursorVisible(true);
    printText(" Please enter your name: ");
    setColor(layout::table::kNameEntry);
    std::string name = readName(themeText(run, Slot::anonymous_name));
    setCursorVisible(false);
    return name;
}

// A replay asks nobody: where the name was asked it says that nothing is
// saved, and the name comes as it was typed, from the recording.
std::string replayHighScoreName(const RunContext& run) {
    printLine(" Congratulations!  You made the High Scores list!");
    setQuestionColours();
    printText(" A replay saves nothing; the name as typed: ");
    setColor(layout::table::kNameEntry);
    return readName(themeText(run, Slot::anonymous_name));
}

namespace {

template <std::size_t N>
void fillField(std::array<char, N>& field, std::string_view text) {
    const std::string padded = fixedField(text, N);
    std::copy(padded.begin(), padded.end(), field.begin());
}

}  // namespace

HighScoreEntry makeHighScoreEntry(std::string_view name, std::int32_t netWorth, bool died, std::string_view date) {
    HighScoreEntry entry;
    fillField(entry.name, name);
    entry.score = netWorth;
    fillField(entry.date, date);
    entry.dead = died ? std::int16_t{-1} : std::int16_t{0};
    return entry;
}

}  // namespace kavelmir
