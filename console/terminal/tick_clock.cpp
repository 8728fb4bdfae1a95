// Tick counter and local time for the terminal device.

#include "console/terminal/tick_clock.hpp"

#include <algorithm>
#include <ctime>

#include "console/device.hpp"

namespace kavelmir {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

// Timer cycles in `nanos`, rounded down, split by whole seconds so the
// product stays far inside 64 bits however long the program runs.
std::int64_t cyclesAt(std::int64_t nanos) {
    const std::int64_t seconds = nanos / kNanosPerSecond;
    const std::int64_t rest = nanos % kNanosPerSecond;
    return seconds * kTimerHertz + rest * kTimerHertz / kNanosPerSecond;
}

// Counting starts when the program is loaded, not at the first question.
[[maybe_unused]] const std::int64_t programStartTouch = clockElapsedNanos();

}  // namespace

std::int64_t clockElapsedNanos() {
    static const std::int64_t start = monotonicNanos();
    return monotonicNanos() - start;
}

std::int64_t clockElapsedMillis() { return clockElapsedNanos() / 1'000'000; }

std::uint32_t clockTicksAt(std::int64_t elapsedNanos) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(cyclesAt(elapsedNanos) / kCyclesPerTick));
}

std::int64_t clockNanosUntilNextTick(std::int64_t elapsedNanos) {
    const std::int64_t nextCycles = (cyclesAt(elapsedNanos) / kCyclesPerTick + 1) * kCyclesPerTick;
    const std::int64_t seconds = nextCycles / kTimerHertz;
    const std::int64_t rest = nextCycles % kTimerHertz;
    // The first nanosecond at which the cycle count reaches nextCycles.
    const std::int64_t at = seconds * kNanosPerSecond + (rest * kNanosPerSecond + kTimerHertz - 1) / kTimerHertz;
    return at > elapsedNanos ? at - elapsedNanos : 1;
}

int clockKeyPollWaitMs(std::int64_t elapsedNanos, std::int64_t sliceMs, std::int64_t settleAtMs) {
    const std::int64_t untilTickMs = (clockNanosUntilNextTick(elapsedNanos) + 999'999) / 1'000'000;
    std::int64_t waitMs = std::min(sliceMs, untilTickMs);
    if (settleAtMs >= 0) {
        waitMs = std::min(waitMs, std::max<std::int64_t>(settleAtMs - elapsedNanos / 1'000'000, 0));
    }
    return static_cast<int>(waitMs);
}

namespace device {

std::uint32_t ticks() { return clockTicksAt(clockElapsedNanos()); }

LocalTime localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    LocalTime time;
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return time;
}

}  // namespace device

}  // namespace kavelmir
