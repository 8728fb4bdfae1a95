// The reference screens, each played through the real game: all 25 rows,
// their colours, the cursor, a few state figures, the high-score file, and
// what the game then waits for, tried with the keys that wait takes and a
// few it does not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/golden.hpp"

namespace kavelmir {

namespace {

class ReferenceScreen : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ReferenceScreen, GameShowsAndHoldsWhatTheCaseExpects) {
    const GoldenCase golden = loadGoldenCase(GetParam());
    const ScenarioOutcome outcome = playScenario(golden.scenario);
    std::vector<std::string> differences = goldenDifferences(golden, outcome);
    if (!outcome.exitStatus) {
        const std::vector<std::string> waiting = waitingDifferences(golden, outcome);
        differences.insert(differences.end(), waiting.begin(), waiting.end());
    }
    std::string report;
    for (const std::string& line : differences) {
        report += line + "\n";
    }
    EXPECT_TRUE(differences.empty()) << golden.name << ": " << golden.about << "\n"
                                     << report << "screen:\n"
                                     << screenDump(outcome.screen);
}

std::string caseName(const ::testing::TestParamInfo<std::filesystem::path>& info) { return info.param.stem().string(); }

INSTANTIATE_TEST_SUITE_P(Golden, ReferenceScreen, ::testing::ValuesIn(goldenFiles(KAVELMIR_GOLDEN_DIR)), caseName);

}  // namespace

}  // namespace kavelmir
