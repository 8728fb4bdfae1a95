/*
 * Converts seeds, held as whole hundredths of a second since midnight, from text, a clock time or
 * a date, and back to text or a float. A seed stays below one full day: parseSeed refuses more,
 * seedAt asserts it and dailySeed takes a remainder.
 */
#include "engine/recording/seed.hpp"

#include <cassert>
#include <cstdio>

namespace kavelmir {

namespace {

constexpr std::size_t kMostSecondDigits = 5;  // 86399

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days before 1 January of `year` since 1 January of the year 1.
std::int64_t daysBeforeYear(std::int64_t year) {
    const std::int64_t past = year - 1;
    // Every fourth year adds a day, every hundredth does not, every four-hundredth does again: for
    // year 5 this is 4 * 365 + 1 = 1461.
    return past * 365 + past / 4 - past / 100 + past / 400;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::optional<Seed> parseSeed(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() || whole.size() > kMostSecondDigits) {
        return std::nullopt;
    }
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) {
        return std::nullopt;
    }
    std::uint32_t seconds = 0;
    for (const char c : whole) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        seconds = seconds * 10 + static_cast<std::uint32_t>(c - '0');
    }
    std::uint32_t hundredths = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        // A missing digit counts as 0, so 7.5 has 50 hundredths, not 5, and plain 7 comes to 700
        // in all.
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (!isDigit(c)) {
            return std::nullopt;
        }
        hundredths = hundredths * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Five digits at most keep this within 32 bits: 99999.99 gives 9999999, which the next test
    // refuses.
    const std::uint32_t total = seconds * 100 + hundredths;
    if (total >= kSeedHundredthsInADay) {
        return std::nullopt;
    }
    return Seed{total};
}

std::string seedText(Seed seed) {
    assert(seed.hundredths < kSeedHundredthsInADay);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", seed.hundredths / 100, seed.hundredths % 100);
    return text;
}

float seedValue(Seed seed) {
    // Below 2^24, so exact as a float; the one division rounds once.
    return static_cast<float>(seed.hundredths) / 100.0F;
}

Seed seedAt(int hour, int minute, int second, int hundredths) {
    const int total = ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
    assert(total >= 0 && static_cast<std::uint32_t>(total) < kSeedHundredthsInADay);
    return Seed{static_cast<std::uint32_t>(total)};
}

Seed dailySeed(int year, int month, int day) {
    assert(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
    constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::int64_t number = daysBeforeYear(year) + kDaysBeforeMonth[month - 1] + (day - 1);
    // The table is for a common year; from March on a leap year is one day further.
    if (month > 2 && isLeapYear(year)) {
        ++number;
    }
    constexpr std::int64_t kStep = 1000003;
    // The step shares no factor with the 8640000 hundredths of a day, so different calendar dates
    // up to year 9999 get different seeds. The product needs the 64 bits.
    return Seed{static_cast<std::uint32_t>(number * kStep % kSeedHundredthsInADay)};
}

}  // namespace kavelmir
