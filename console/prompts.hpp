#pragma once
// How the game waits for the player: a key from a set, the SPACE pause, typed
// amounts and names, and the timed message of a fight.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.hpp"
#include "console/frame.hpp"
#include "console/key.hpp"
#include "console/screen_position.hpp"

namespace kavelmir {

// Every question and the SPACE prompt stand in magenta on the light grey of
// the screen; answers, typed entries and ordinary messages in black on it.
inline constexpr int kScreenBackground = kLightGrey;
inline constexpr Colours kQuestionColours{kMagenta, kScreenBackground};
inline constexpr Colours kNormalColours{kBlack, kScreenBackground};

// "Press SPACE to continue" on the bottom row.
inline constexpr ScreenPosition kSpacePromptAt{kScreenRows, 29};

void setQuestionColours();
void setNormalColours();

// Waits for a character key whose upper-cased character occurs in `allowed`,
// with the cursor shown during the wait; returns it upper-cased, without
// echo. Keys without a character never answer.
[[nodiscard]] Key askKey(std::string_view allowed);
// The same wait without touching colours or cursor (the lenders echo their
// own answers and keep the cursor for the entry that follows).
[[nodiscard]] Key waitForKeyIn(std::string_view allowed);
void pressSpaceToContinue();
[[nodiscard]] std::int32_t readAmount();
// A name of up to 30 printable characters, trimmed; `fallback` when the
// player gives none (Esc, or only blanks).
[[nodiscard]] std::string readName(std::string_view fallback);
void showTimedMessage(std::string_view message);

}  // namespace kavelmir
