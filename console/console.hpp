#pragma once
// Console services: the 80 x 25 screen with its cursor rules, the keyboard
// and the clock. One console exists for the whole run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/colours.hpp"
#include "console/device_settings.hpp"
#include "console/frame.hpp"
#include "console/key.hpp"
#include "console/program_stop.hpp"
#include "console/screen_position.hpp"

namespace kavelmir {

class KeyTape;

// Opens the console on the device, with the program's settings for it.
// `stopPrompt` is what the fatal stop says under its message, in the
// program's own words (nothing when it gives none). The keys go onto the
// run's `tape`, or come from it in a replay, when there is one; a tape that
// replays for a verification nobody watches keeps the device shut: nothing
// is shown, no key read, no tick waited for.
void openConsole(const DeviceSettings& settings = {}, std::string_view stopPrompt = {}, KeyTape* tape = nullptr);
void closeConsole();

void clearScreen();
void setColor(int foreground, int background);
inline void setColor(Colours colours) { setColor(colours.foreground, colours.background); }
void locate(int row, int column);
inline void locate(ScreenPosition at) { locate(at.row, at.column); }
void locateColumn(int column);  // the row left out: stays where it is
void setCursorVisible(bool visible);
[[nodiscard]] int cursorRow();
[[nodiscard]] int cursorColumn();

void printText(std::string_view text);
void writeCharacters(std::string_view text);  // character by character, without the fit test
void printLine(std::string_view text = {});
void printSpaces(int count);
void tabTo(int column);

[[nodiscard]] Key pollKey();
// The next key, however long it takes: for the waits that only a key ends.
[[nodiscard]] Key waitForKey();
void waitTicks(int count);
// The clock's date, "12-24-2026".
[[nodiscard]] std::string today();
[[nodiscard]] float timeOfDay();

// The fatal stop: the message, the program's stop prompt, one key, and the
// end of the program (ProgramStop with status 1). A caller's mistake in the
// screen core itself (a colour or a place off the screen, a picture without
// a field) stops the same way with "Illegal function call"; mistakes inside
// the engine are assertions instead.
[[noreturn]] void stopWithError(std::string_view message);

// The end of a replay: `note` (when not empty) kept on the tape and said
// once the terminal is given back, the console closed, and ProgramStop with
// `status`.
[[noreturn]] void endReplay(std::string_view note, int status);

// What the screen holds now, for the devices and the tests.
[[nodiscard]] const Frame& screenFrame();
[[nodiscard]] bool cursorWrapPending();

}  // namespace kavelmir
