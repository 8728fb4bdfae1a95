#include "engine/intro.hpp"

#include "console/console.hpp"
#include "console/prompts.hpp"
#include "engine/screens/screen_layout.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

void showIntro() {
    setColor(layout::intro::kScreen);
    clearScreen();
    locate(layout::intro::kTitle);
    printLine(themeText(Slot::intro_title));
    setNormalColours();
    printLine();
    printLine();
    printLine();
    printLine(themeText(Slot::intro_line1));
    printLine(themeText(Slot::intro_line2));
    printLine(themeText(Slot::intro_line3));
    printLine();
    printLine(themeText(Slot::intro_line4));
    printLine(themeText(Slot::intro_line5));
    printLine(themeText(Slot::intro_line6));
    printLine();
    printLine(themeText(Slot::intro_closing));
    pressSpaceToContinue();
}

}  // namespace kavelmir
