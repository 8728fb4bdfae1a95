// Seeds: their text, the range the clock gives, the value the random source
// takes from them, and the daily game's seed of a date.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"

namespace kavelmir {

namespace {

constexpr std::uint32_t kStartState = 0x050000;  // the random source before a run seeds it

TEST(Seed, TextsInTheClocksRangeAreTakenAndWrittenWithTwoDecimals) {
    const struct {
        std::string_view text;
        std::uint32_t hundredths;
        std::string_view written;
    } cases[] = {
        {"0", 0, "0.00"},
        {"0.01", 1, "0.01"},
        {"43200", 4320000, "43200.00"},
        {"43200.5", 4320050, "43200.50"},
        {"43200.05", 4320005, "43200.05"},
        {"00007.1", 710, "7.10"},
        {"86399.99", 8639999, "86399.99"},
        {"86399.9", 8639990, "86399.90"},
    };
    for (const auto& c : cases) {
        const std::optional<Seed> seed = parseSeed(c.text);
        ASSERT_TRUE(seed) << c.text;
        EXPECT_EQ(seed->hundredths, c.hundredths) << c.text;
        EXPECT_EQ(seedText(*seed), c.written) << c.text;
        EXPECT_EQ(parseSeed(seedText(*seed)), seed) << c.text;
    }
}

TEST(Seed, TextsOutsideTheRangeOrNotPlainNumbersAreRefused) {
    for (const std::string_view text :
         {"",   "86400", "86400.00", "99999", "100000", "-1",  "+1",  "-0",  " 1",  "1 ",         "1.",
          ".5", "1.234", "1.2.3",    "1e3",   "0x10",   "12a", "1,5", "inf", "nan", "4294967296", "86399.999"}) {
        EXPECT_EQ(parseSeed(text), std::nullopt) << "'" << text << "'";
    }
}

// A seed stands for a time of day: it seeds the random source exactly as the
// clock would have at that time, so every game the clock can start is one a
// seed can start again.
TEST(Seed, SeedsTheRandomSourceAsTheClockWouldAtThatTime) {
    const struct {
        device::LocalTime time;
        std::string_view seed;
    } cases[] = {
        {{2026, 12, 24, 0, 0, 0, 0}, "0"},
        {{2026, 12, 24, 0, 0, 0, 1}, "0.01"},
        {{2026, 12, 24, 12, 0, 0, 0}, "43200"},
        {{2026, 12, 24, 6, 43, 19, 19}, "24199.19"},
        {{2026, 12, 24, 23, 59, 59, 99}, "86399.99"},
    };
    for (const auto& c : cases) {
        scripted::reset();
        scripted::setLocalTime(c.time);
        const Seed seed = *parseSeed(c.seed);
        EXPECT_EQ(seedValue(seed), timeOfDay()) << c.seed;
        EXPECT_EQ(seedAt(c.time.hour, c.time.minute, c.time.second, c.time.hundredths), seed) << c.seed;
    }
    scripted::reset();
}

TEST(Seed, TwoSeedsStartTheirOwnFixedSequences) {
    RandomSource random;
    const struct {
        std::string_view seed;
        std::uint32_t state;
    } cases[] = {
        {"43200", 0x58E500}, {"24199.19", 0xE11B00}, {"17799.43", 0x210A00},
        {"0.01", 0x456500},  {"86399.99", 0x570A00}, {"0", 0x000000},
    };
    for (const auto& c : cases) {
        setRandomState(random, kStartState);
        seedRandom(random, seedValue(*parseSeed(c.seed)));
        EXPECT_EQ(random.state, c.state) << c.seed;
    }
    // The sequence the middle of the day starts.
    setRandomState(random, kStartState);
    seedRandom(random, seedValue(*parseSeed("43200")));
    EXPECT_NEAR(rnd(random), 0.5505335, 5e-8);
    EXPECT_NEAR(rnd(random), 0.5140911, 5e-8);
    EXPECT_NEAR(rnd(random), 0.0906423, 5e-8);
}

TEST(Seed, TheDailySeedIsTheDatesDayNumberTimesAPrimeWithinTheDay) {
    const struct {
        int year, month, day;
        std::string_view seed;
    } cases[] = {
        {1, 1, 1, "0.00"},          // day 0
        {2024, 2, 29, "15768.32"},  // a leap day
        {2024, 3, 1, "25768.35"},   // the day after it: one step on
        {2026, 12, 24, "24199.19"}, {2027, 1, 1, "17799.43"},
        {9999, 12, 31, "14361.74"}, {1900, 3, 1, "23209.62"},  // 1900 had no leap day
        {2000, 3, 1, "61505.37"},                              // 2000 had one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seedText(dailySeed(c.year, c.month, c.day)), c.seed) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(Seed, NextDaysHaveOtherDailyGames) {
    RandomSource random;
    std::uint32_t previous = 0;
    for (int day = 1; day <= 31; ++day) {
        setRandomState(random, kStartState);
        seedRandom(random, seedValue(dailySeed(2026, 12, day)));
        EXPECT_NE(random.state, previous) << "December " << day;
        previous = random.state;
    }
}

}  // namespace

}  // namespace kavelmir
