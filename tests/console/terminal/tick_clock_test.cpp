// The tick counter's arithmetic, exact at any moment of a long run, how long
// a key poll sleeps, and one real wait for a tick.

#include <gtest/gtest.h>

#include <cstdint>

#include "console/device.hpp"
#include "console/terminal/tick_clock.hpp"

namespace kavelmir {

namespace {

TEST(TickClock, CountsEighteenPointTwoTicksASecond) {
    EXPECT_EQ(clockTicksAt(0), 0U);
    EXPECT_EQ(clockTicksAt(1'000'000'000), 18U);              // 18.2 a second
    EXPECT_EQ(clockTicksAt(3600LL * 1'000'000'000), 65543U);  // 3600 * 1193182 / 65536
    EXPECT_EQ(clockTicksAt(86400LL * 1'000'000'000), 1573042U);
    EXPECT_EQ(clockNanosUntilNextTick(0), 54'925'402);  // 65536 / 1193182 s, rounded up
}

TEST(TickClock, NextTickIsFoundExactlyEvenAfterWeeksOfRunning) {
    constexpr std::int64_t kDay = 86400LL * 1'000'000'000;
    for (const std::int64_t at : {0LL, 1LL, 54'925'401LL, 54'925'402LL, 999'999'999LL, 5 * kDay + 123'456'789LL,
                                  40 * kDay + 7LL, 400 * kDay + 31'337LL}) {
        SCOPED_TRACE(at);
        const std::int64_t wait = clockNanosUntilNextTick(at);
        ASSERT_GT(wait, 0);
        EXPECT_EQ(clockTicksAt(at + wait - 1), clockTicksAt(at));
        EXPECT_EQ(clockTicksAt(at + wait), clockTicksAt(at) + 1U);
        EXPECT_LE(wait, 54'925'402);
    }
}

// A poll sleeps for the shortest of its slice, the time to the next tick and
// the time a pending Esc takes to settle, so that neither a tick nor the Esc
// key comes late.
TEST(TickClock, AKeyPollSleepsTheShortestOfItsSliceTheNextTickAndAPendingEsc) {
    constexpr std::int64_t kMs = 1'000'000;
    constexpr std::int64_t kFirstTick = 54'925'402;  // ns
    const struct {
        const char* what;
        std::int64_t now;  // ns
        std::int64_t settleAtMs;
        int waitMs;
    } cases[] = {
        {"nothing pending: the slice", 0, -1, 20},
        {"nothing pending, a tick in 3 ms", kFirstTick - 3 * kMs, -1, 3},
        {"a tick within a nanosecond", kFirstTick - 1, -1, 1},
        {"an Esc settling in 10 ms", 0, 10, 10},
        {"an Esc settling after the slice", 0, 50, 20},
        {"an Esc settling after a tick 3 ms away", kFirstTick - 3 * kMs, 61, 3},
        {"an Esc settling before a tick 3 ms away", kFirstTick - 3 * kMs, 52, 1},
        {"an Esc settling now", 30 * kMs, 30, 0},
        {"an Esc overdue", 100 * kMs, 90, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clockKeyPollWaitMs(c.now, 20, c.settleAtMs), c.waitMs) << c.what;
    }
}

TEST(TickClock, WaitForTickChangeReturnsOnceTheCountHasMoved) {
    const std::uint32_t seen = device::ticks();
    device::waitForTickChange(seen);
    const std::uint32_t after = device::ticks();
    EXPECT_NE(after, seen);
    EXPECT_LE(after - seen, 2U);           // woke at the boundary, not much later
    device::waitForTickChange(after - 5);  // already different: at once
    EXPECT_LE(device::ticks() - after, 1U);
}

}  // namespace

}  // namespace kavelmir
