// The game's random source: the first draws from the state a program starts
// with, and seeding from the time of day.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/state/draws.hpp"

namespace kavelmir {

namespace {

// Halves go to the even neighbour, so 0.5 gives 0 but 1.5 gives 2. The negative cases tell a floor
// from a cut towards zero: -0.5 must become -1.
TEST(Draws, RoundHalvesToEvenAndFloorDownwards) {
    const struct {
        double x;
        std::int32_t rounded;
        std::int32_t floored;
    } cases[] = {{0.5, 0, 0},   {1.5, 2, 1},    {2.5, 2, 2}, {2.4999, 2, 2},       {2.5001, 3, 2},
                 {-0.5, 0, -1}, {-1.5, -2, -2}, {3.0, 3, 3}, {1976.98, 1977, 1976}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundedOf(c.x), c.rounded) << c.x;
        EXPECT_EQ(floorOf(c.x), c.floored) << c.x;
    }
}

// Each draw moves the state on, so the rows only hold in this order.
TEST(RandomSource, FirstDrawsFromTheInitialState) {
    RandomSource random;  // as a program finds it
    EXPECT_EQ(random.state, 0x050000U);
    const struct {
        float value;
        std::uint32_t state;
    } expected[] = {{0.7055475F, 11837123},
                    {0.5334240F, 8949370},
                    {0.5795186F, 9722709},
                    {0.2895625F, 4858052},
                    {0.3019480F, 5065847}};
    for (const auto& draw : expected) {
        const float value = rnd(random);
        EXPECT_EQ(random.state, draw.state);
        EXPECT_NEAR(value, draw.value, 5e-8);
        // A 24-bit state fits a float exactly and dividing by 2 to the 24th changes only the
        // exponent, so equality can be tested without a tolerance.
        EXPECT_EQ(value, static_cast<float>(draw.state) / 16777216.0F);  // exact division
    }
}

// As a double, 43200 has the upper 32 bits 0x40E51800. Its two halves combined by exclusive or,
// 0x40E5 and 0x1800, give 0x58E5, which goes above the low byte kept from the old state, 00.
TEST(RandomSource, SeedingKeepsTheLowByteAndMixesTheHighWords) {
    RandomSource random;
    setRandomState(random, 0x050000);
    seedRandom(random, 43200.0F);
    EXPECT_EQ(random.state, 0x58E500U);
    EXPECT_NEAR(rnd(random), 0.5505335, 5e-8);
    EXPECT_NEAR(rnd(random), 0.5140911, 5e-8);
    EXPECT_NEAR(rnd(random), 0.0906423, 5e-8);

    // The state is set again because the draws above have changed the low byte that seeding keeps.
    // A state of zero is valid and still produces a sequence.
    setRandomState(random, 0x050000);
    seedRandom(random, 0.0F);
    EXPECT_EQ(random.state, 0U);
    EXPECT_NEAR(rnd(random), 0.7641413, 5e-8);
    EXPECT_EQ(random.state, 12820163U);

    // A zero seed clears the upper 16 bits, so what is left is exactly the old low byte.
    setRandomState(random, 0x1234AB);
    seedRandom(random, 0.0F);
    EXPECT_EQ(random.state, 0xABU);
}

}  // namespace

}  // namespace kavelmir
