#pragma once
// Controls of the scripted device, the device the tests link instead of the
// terminal: keys are queued in advance, the tick counter is virtual (a wait
// never really sleeps) and the clock is fixed.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.hpp"
#include "console/key.hpp"

namespace kavelmir {

namespace scripted {

// Thrown by a key poll when the queued keys have run out: the scenario is
// over and the test looks at the screen as the game left it.
struct KeysExhausted {};

// The scripted clock's time until a test sets another: midnight on the 5th
// of December 1996.
inline constexpr device::LocalTime kScriptedClockStart{1996, 12, 5, 0, 0, 0, 0};

// Back to the start: no keys, tick counter 0, the clock at
// kScriptedClockStart, running out of keys ends the scenario, the device
// settings at their defaults.
void reset();

void pushKey(Key key);
// Keys written as text, the way scenarios keep them: see keyFromText.
void pushKeys(const std::vector<std::string>& keys);

// A key written as text: one character for a key that has one, character 0
// and the scan code for a key without one; "" for no key. Any other text is
// a mistake in the script and throws std::invalid_argument.
[[nodiscard]] Key keyFromText(std::string_view text);
// The same form back, for scripts that record keys and for test messages.
[[nodiscard]] std::string keyText(Key key);
[[nodiscard]] std::size_t keysLeft();

// Called by every key poll before it takes a key, so that a long test can
// look at the game between keys; nullptr (the default) for none.
using PollWatcher = void (*)();
void setPollWatcher(PollWatcher watcher);

// Called with every frame the console hands over, so that a benchmark can
// follow the whole sequence the terminal would be sent; nullptr (the default)
// for none.
using FrameWatcher = void (*)(const Frame& frame);
void setFrameWatcher(FrameWatcher watcher);

// With `ends` false a poll with no key left returns no key instead of
// throwing.
void setEndWhenKeysRunOut(bool ends);

void setLocalTime(const device::LocalTime& time);
void setTicks(std::uint32_t ticks);
[[nodiscard]] std::uint32_t ticks();

[[nodiscard]] bool isOpen();
// The settings the device was last opened with.
[[nodiscard]] const DeviceSettings& openedWith();
[[nodiscard]] int framesShown();
[[nodiscard]] const Frame& lastShownFrame();
// What the last fatal stop noted as its reason ("" when none did).
[[nodiscard]] const std::string& stopReason();

}  // namespace scripted

}  // namespace kavelmir
