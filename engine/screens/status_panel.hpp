#pragma once
// The status panel that frames every game screen, and the price board.

namespace kavelmir {

struct RunContext;

// Redraws the whole screen from the game state: the box on rows 2 to 17, the
// date and free space on row 1. Leaves the normal colours and the cursor at
// row 19, column 1; the cursor's visibility is not touched.
void showStatusPanel(RunContext& run);

// The health line of the box, in the colours in force, or red on grey while
// the health is low; the panel draws it, and a fight brings it up to date.
void drawHealthLine(RunContext& run);

// The panel, the theme's heading on row 19 and today's offers lettered from A
// in three columns on rows 20 to 23.
void showPriceBoard(RunContext& run);

}  // namespace kavelmir
