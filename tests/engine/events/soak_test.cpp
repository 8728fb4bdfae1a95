// Long runs of random keys through the whole program, many games each, with
// the game state checked between every two keys (support/soak_checks). The
// soak benchmark runs the same checks over many more keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"
#include "support/soak_checks.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

struct SoakCase {
    const char* name;
    const Theme* theme;
    std::uint32_t randomState;
    std::uint32_t keySeed;
};
void PrintTo(const SoakCase& c, std::ostream* out) { *out << c.name; }

class RandomKeySoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(RandomKeySoak, StateStaysConsistentAfterEveryKey) {
    const SoakCase& c = GetParam();
    const ScratchDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::vector<std::string> keys = soakKeys(40000, c.keySeed);

    const SoakResult result = runSoak(*c.theme, c.randomState, keys);

    EXPECT_EQ(result.failureCount, 0);
    for (const SoakFailure& failure : result.failures) {
        ADD_FAILURE() << failure.what << " (before key " << failure.keyIndex << ")\n" << failure.screen;
    }
    // The soak must have reached what it checks, or it proves nothing.
    const SoakSeen& seen = result.seen;
    EXPECT_GT(seen.runs, 1);
    EXPECT_GT(seen.games, 20);
    EXPECT_GT(seen.chaseRounds, 0);
    EXPECT_GT(seen.wounds, 0);
    EXPECT_GT(seen.doctors, 0);
    EXPECT_GT(seen.spaceBought, 0);
    EXPECT_GT(seen.weaponsBought, 0);
    RecordProperty("games", seen.games);
    RecordProperty("polls", seen.polls);
    RecordProperty("chases", seen.chaseRounds);
    RecordProperty("wounds", seen.wounds);
    RecordProperty("doctors", seen.doctors);
    RecordProperty("spaceBought", seen.spaceBought);
    RecordProperty("weaponsBought", seen.weaponsBought);
}

INSTANTIATE_TEST_SUITE_P(Soak, RandomKeySoak,
                         ::testing::Values(SoakCase{"Gravolta", &kGravoltaTheme, 0x3A17C5, 20240601},
                                           SoakCase{"Kavelmir", &kKavelmirTheme, 0x91D3E2, 19961205}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

}  // namespace kavelmir
