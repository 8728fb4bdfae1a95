#pragma once
// The one seam between the console and the machine. Exactly one device is
// linked into each program: the terminal device for the games, the scripted
// device for the tests. No virtual calls: the linker picks the definitions.

#include <cstdint>
#include <string_view>

#include "console/device_settings.hpp"
#include "console/frame.hpp"
#include "console/key.hpp"

namespace kavelmir {

namespace device {

struct LocalTime {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Takes over the machine for the game (raw keyboard, hidden cursor) and gives
// it back at the end; the last frame shown stays on the screen. The settings
// are the program's choices for the device (its command line's).
void open(const DeviceSettings& settings);
void close();

// Makes the frame visible. Called before every key poll or wait and every
// tick wait whenever the screen changed since the last call.
void show(const Frame& frame);

// The next waiting key, or no key when none is waiting. When nothing is
// waiting a device may block for a few milliseconds first, so that the
// game's polling loops do not burn a core.
Key pollKey();

// Waits for the next key. Only a key ends the wait, and while it lasts the
// device leaves the machine alone: no polling, no timer. A scripted device
// out of keys may return no key instead.
Key waitForKey();

// Drops every key typed ahead.
void discardKeys();

// The reason the program is about to stop (the fatal stop's message), said
// once more where it can still be read when the game's screen is gone: the
// terminal device writes it to standard error after giving the terminal back,
// also when a signal ends the program before the stop's key.
void noteStopReason(std::string_view reason);

// The clock's tick counter, 1193182 / 65536 ticks a second.
std::uint32_t ticks();

// Returns once ticks() differs from `seen`, without spinning.
void waitForTickChange(std::uint32_t seen);

// The local date and time of day.
LocalTime localTime();

}  // namespace device

}  // namespace kavelmir
