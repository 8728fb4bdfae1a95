/*
 * Prompts and pauses built on the console's waits and the layout's two colour pairs. The key
 * question, the SPACE pause and the timed message all end in the normal colours, whatever was in
 * force before.
 */
#include "engine/screens/questions.hpp"

#include "console/console.hpp"
#include "engine/screens/screen_layout.hpp"

namespace kavelmir {

void setQuestionColours() { setColor(layout::kQuestionColours); }
void setNormalColours() { setColor(layout::kNormalColours); }

Key askKey(std::string_view allowed) {
    setNormalColours();
    setCursorVisible(true);
    const Key key = waitForKeyIn(allowed);
    setCursorVisible(false);
    return key;
}

void pressSpaceToContinue() {
    // Read before the prompt moves the cursor, so that the last locate can return to it.
    const int row = cursorRow();
    const int column = cursorColumn();
    constexpr std::string_view kPrompt = "Press SPACE to continue";
    setQuestionColours();
    locate(layout::kSpacePromptAt);
    printText(kPrompt);
    while (waitForKey() != keys::space) {
    }
    setNormalColours();
    locate(layout::kSpacePromptAt);
    printSpaces(static_cast<int>(kPrompt.size()));
    locate(row, column);
}

void showTimedMessage(std::string_view message) {
    printText(message);
    waitTicks(18);
    setNormalColours();
    locateColumn(1);
}

}  // namespace kavelmir
