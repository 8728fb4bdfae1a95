/*
 * Prints the theme's introduction from top to bottom and waits for a key; the caller runs it
 * before newGame, so the first game's state is not yet set up here.
 */
#include "engine/intro.hpp"

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/screens/questions.hpp"
#include "engine/screens/screen_layout.hpp"
#include "engine/state/run_context.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

void showIntro(const RunContext& run) {
    setColor(layout::intro::kScreen);
    clearScreen();
    locate(layout::intro::kTitle);
    printLine(themeText(run, Slot::intro_title));
    // Switched only after the title, which keeps the screen's own colour.
    setNormalColours();
    printLine();
    printLine();
    printLine();
    printLine(themeText(run, Slot::intro_line1));
    printLine(themeText(run, Slot::intro_line2));
    printLine(themeText(run, Slot::intro_line3));
    printLine();
    printLine(themeText(run, Slot::intro_line4));
    printLine(themeText(run, Slot::intro_line5));
    printLine(themeText(run, Slot::intro_line6));
    printLine();
    printLine(themeText(run, Slot::intro_closing));
    // Without this wait the caller would go straight on to the first day.
    pressSpaceToContinue();
}

}  // namespace kavelmir
