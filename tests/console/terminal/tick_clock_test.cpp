// The tick counter's arithmetic, exact at any moment of a long run, and one
// real wait for a tick.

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
