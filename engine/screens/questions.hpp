#pragma once
// How the game's questions look: every question and the SPACE pause stand
// in magenta on the light grey of the screen, answers, typed entries and
// ordinary messages in black on it; the pause's prompt has its own place on
// the bottom row. The screen core does the waiting and the entry fields.

#include <string_view>

#include "console/key.hpp"
#include "console/prompts.hpp"

namespace kavelmir {

// What the fatal stop says under its message, before it waits for a key.
inline constexpr std::string_view kStopPrompt = "Hit any key to return to system";

void setQuestionColours();
void setNormalColours();

// Waits in the normal colours, with the cursor shown, for a character key
// whose upper-cased character occurs in `allowed`; returns it upper-cased,
// without echo, and hides the cursor again.
[[nodiscard]] Key askKey(std::string_view allowed);

// "Press SPACE to continue" in the question colours on the bottom row until
// the space bar is pressed; then the prompt is blanked and the cursor and
// colours are put back as they were.
void pressSpaceToContinue();

// A fight's message: printed where the cursor stands, left for a second
// (18 ticks), then the normal colours and the cursor back at column 1.
void showTimedMessage(std::string_view message);

}  // namespace kavelmir
