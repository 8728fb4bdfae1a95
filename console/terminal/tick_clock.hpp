#pragma once
// The PC clock's tick counter on a monotonic clock: 1193182 / 65536 ticks a
// second, counted from the first use in the program. The arithmetic is kept
// apart from the clock reading so it can be checked at any moment of a run.

#include <cstdint>

namespace kavelmir {

inline constexpr std::int64_t kTimerHertz = 1193182;  // the PC timer's input clock
inline constexpr std::int64_t kCyclesPerTick = 65536;

// Nanoseconds since the first call, from CLOCK_MONOTONIC.
[[nodiscard]] std::int64_t clockElapsedNanos();
[[nodiscard]] std::int64_t clockElapsedMillis();

// The tick count after `elapsedNanos`; it wraps like the 32-bit counter it is.
[[nodiscard]] std::uint32_t clockTicksAt(std::int64_t elapsedNanos);

// How long after `elapsedNanos` the count goes up next (at least 1 ns).
[[nodiscard]] std::int64_t clockNanosUntilNextTick(std::int64_t elapsedNanos);

// How long a key poll at `elapsedNanos` may sleep while no key is waiting, in
// whole milliseconds: `sliceMs` at most, never past the next tick, and never
// past `settleAtMs` (-1: nothing pending), when the bytes of an unfinished key
// sequence settle and a lone Esc becomes the Esc key.
[[nodiscard]] int clockKeyPollWaitMs(std::int64_t elapsedNanos, std::int64_t sliceMs, std::int64_t settleAtMs);

}  // namespace kavelmir
