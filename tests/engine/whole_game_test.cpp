// Whole games played to the end by a player who never trades: every question
// gets a plain answer read off the screen, so the games survive whatever the
// day's encounters ask.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/scripted/controls.hpp"
#include "engine/state/game_state.hpp"
#include "support/scenario.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// Shuttles between places 2 and 3 (never home, so the lenders never ask),
// runs from the police, declines every offer and the dare, and stops at
// "Play again?".
std::vector<std::string> passivePlayer(const ScenarioOutcome& now) {
    const Frame& screen = now.screen;
    if (rowShows(screen, 25, "Play again?")) {
        return {};
    }
    if (rowShows(screen, 25, "Press SPACE to continue")) {
        return {" "};
    }
    if (rowShows(screen, 25, "J>et? ")) {
        return {"J"};
    }
    if (rowShows(screen, 25, kGravoltaTheme.text(Slot::travel_prompt))) {
        return {now.game.location == 2 ? "3" : "2"};
    }
    if (showsBelowPanel(screen, " Will you run? ")) {
        return {"Y"};
    }
    if (showsBelowPanel(screen, "R>un or F>ight? ")) {
        return {"R"};
    }
    return {"N", "\r", " "};  // offers, the dare, amounts and names
}

// 5000 owed at the start and never repaid: a tenth more each day, rounded down.
std::int32_t debtAfterDays(int days) {
    std::int32_t debt = 5000;
    for (int day = 0; day < days; ++day) {
        debt += debt / 10;
    }
    return debt;
}

class WholeGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scenario start;
        start.theme = &kGravoltaTheme;
        start.randomState = 0x3A7100;
        start.keys = {" "};
        finished.emplace(playAlong(start, passivePlayer, 600));
    }
    static void TearDownTestSuite() { finished.reset(); }

    static ScenarioOutcome answered(const std::vector<std::string>& answer) {
        Scenario scenario;
        scenario.theme = &kGravoltaTheme;
        scenario.randomState = 0x3A7100;
        scenario.keys = finished->keys;
        scenario.keys.insert(scenario.keys.end(), answer.begin(), answer.end());
        return playScenario(scenario);
    }

    static inline std::optional<ScenarioOutcome> finished;
};

TEST_F(WholeGame, LastsThirtyOneDaysAndEndsAtPlayAgain) {
    const ScenarioOutcome& end = *finished;
    ASSERT_FALSE(end.exitStatus);
    EXPECT_EQ(dateText(end.game).substr(0, 6), "12-31-");
    EXPECT_EQ(end.game.debt, debtAfterDays(31));  // exactly 31 daily turns
    EXPECT_EQ(rowText(end.screen, 25).substr(33, 11), "Play again?");
    EXPECT_EQ(cellColours(end.screen, 25, 34, 1), "57");
    EXPECT_TRUE(end.screen.cursorVisible);
    EXPECT_EQ(end.screen.cursorRow, 25);
    EXPECT_EQ(end.screen.cursorColumn, 45);
}

TEST_F(WholeGame, YesStartsANewGameWithoutTheIntroduction) {
    const ScenarioOutcome again = answered({"y"});
    ASSERT_FALSE(again.exitStatus);
    EXPECT_EQ(dateText(again.game).substr(0, 6), "12-01-");
    EXPECT_EQ(again.game.debt, 5500);
    EXPECT_EQ(again.game.cash, 2000);
    EXPECT_EQ(again.game.location, 1);
    EXPECT_TRUE(rowShows(again.screen, 1, dateText(again.game)));  // the panel, not the title screen
}

TEST_F(WholeGame, NoEndsTheProgramWithStatusZeroAndOtherKeysDoNothing) {
    const ScenarioOutcome declined = answered({"x", "\r", std::string("\0H", 2), "n"});
    ASSERT_TRUE(declined.exitStatus);
    EXPECT_EQ(*declined.exitStatus, 0);
    EXPECT_FALSE(scripted::isOpen());
    EXPECT_EQ(rowText(declined.screen, 25), rowText(finished->screen, 25));  // nothing echoed
}

}  // namespace

}  // namespace kavelmir
