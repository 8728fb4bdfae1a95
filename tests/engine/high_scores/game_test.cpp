// Whole runs of the program that end at the high-score table: a trader who
// gets rich enough to enter it, and a second program (the other theme) that
// finds the entry in the shared file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "engine/high_scores.hpp"
#include "engine/main_loop.hpp"
#include "engine/state/game_state.hpp"
#include "support/scenario.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// What is typed so far after `question` on `row`, up to the cursor.
std::string typedAfter(const Frame& screen, int row, std::string_view question) {
    const std::string text = rowText(screen, row);
    const std::size_t at = text.find(question);
    const auto from = at + question.size();
    const auto to = static_cast<std::size_t>(screen.cursorColumn - 1);
    return to > from ? text.substr(from, to - from) : std::string{};
}

// The next key that types `wanted` into a field that holds `sofar`.
std::string nextKeyFor(const std::string& sofar, const std::string& wanted) {
    return sofar.size() < wanted.size() ? std::string(1, wanted[sofar.size()]) : std::string("\r");
}

struct Trade {
    char action = 'J';  // B, S or J
    int item = 0;
    std::int32_t amount = 0;
};

// A simple trader: sells what fetches more than the middle of its normal
// range, buys what is offered in the lowest quarter of it, else moves on.
Trade nextTrade(const GameState& game) {
    for (std::int16_t item : game.todaySet) {
        const CatalogueItem& row = game.catalogue[item];
        if (game.holdings[item].count > 0 && game.market[item].price >= row.basePrice + row.spread / 2) {
            return {'S', item, game.holdings[item].count};
        }
    }
    Trade best;
    std::int64_t bestGain = 0;
    for (std::int16_t item : game.todaySet) {
        const CatalogueItem& row = game.catalogue[item];
        const std::int32_t price = game.market[item].price;
        if (game.freeSpace <= 0 || price > row.basePrice + row.spread / 4) {
            continue;
        }
        const std::int32_t units = std::min<std::int32_t>(game.cash / price, game.freeSpace);
        const std::int64_t gain = static_cast<std::int64_t>(units) * (row.basePrice + row.spread / 2 - price);
        if (units > 0 && gain > bestGain) {
            best = {'B', item, units};
            bestGain = gain;
        }
    }
    return best;
}

std::string boardLetter(const GameState& game, int item) {
    for (std::size_t n = 0; n < game.todaySet.size(); ++n) {
        if (game.todaySet[n] == item) {
            return std::string(1, static_cast<char>('A' + n));
        }
    }
    return "\r";
}

// Plays the trader of `theme` on the way round places 2 to 6 (never home, so
// the lenders never ask), running from the police and declining every offer,
// and types `name` for the table. Stops at "Play again?".
KeyChooser trader(const Theme& theme, std::string name) {
    return [&theme, name](const ScenarioOutcome& now) -> std::vector<std::string> {
        const Frame& screen = now.screen;
        const GameState& game = now.game;
        if (rowShows(screen, 25, "Play again?")) {
            return {};
        }
        if (rowShows(screen, 25, "Press SPACE to continue")) {
            return {" "};
        }
        if (rowShows(screen, 20, " Please enter your name: ")) {
            return {nextKeyFor(typedAfter(screen, 20, " Please enter your name: "), name)};
        }
        const Trade trade = nextTrade(game);
        if (rowShows(screen, 25, "How many do you buy? ") || rowShows(screen, 25, "How many do you sell? ")) {
            const std::string_view question = rowShows(screen, 25, "buy? ") ? "buy? " : "sell? ";
            return {nextKeyFor(typedAfter(screen, 25, question), std::to_string(trade.amount))};
        }
        if (rowShows(screen, 24, theme.text(Slot::buy_prompt)) || rowShows(screen, 24, theme.text(Slot::sell_prompt))) {
            return {boardLetter(game, trade.item)};
        }
        if (rowShows(screen, 25, "J>et? ")) {
            return {std::string(1, trade.action)};
        }
        if (rowShows(screen, 25, theme.text(Slot::travel_prompt))) {
            return {std::to_string(game.location % 6 + 1 == 1 ? 2 : game.location % 6 + 1)};
        }
        if (showsBelowPanel(screen, " Will you run? ")) {
            return {"Y"};
        }
        if (showsBelowPanel(screen, "R>un or F>ight? ")) {
            return {"R"};
        }
        return {"N", "\r", " "};  // offers, the dare and anything else
    };
}

// The row of an entry of the day's date as the table shows it.
std::string entryRow(std::int32_t score, const std::string& name, bool dead) {
    return tableRow(formatted("$$#,###,###,###", score), "12-05-1996", name, dead);
}

std::string entryBytes(const std::string& name, std::int32_t score, bool dead) {
    std::string bytes = name;
    bytes.resize(30, ' ');
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((static_cast<std::uint32_t>(score) >> shift) & 0xFF);
    }
    bytes += "12-05-1996";
    bytes += dead ? std::string("\xFF\xFF", 2) : std::string(2, '\0');
    return bytes;
}

// Two programs one after the other in the same directory: kavelmir first,
// whose trader is shot on day 22 with a fortune, then gravolta, whose trader
// lasts the month and does better. Both runs go through every part of the
// game (the market, the day's encounters, the chase), so the fortunes and the
// shot come from all of them together.
class GameToTheTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scenario kavelmir;
        kavelmir.theme = &kKavelmirTheme;
        kavelmir.randomState = 0x123400;
        kavelmir.keys = {" "};
        first.emplace(playAlong(kavelmir, trader(kKavelmirTheme, "Trader"), 1000));

        Scenario gravolta;
        gravolta.theme = &kGravoltaTheme;
        gravolta.randomState = 0x3A7100;
        gravolta.keys = {" "};
        gravolta.scoreFileAtStart = first->scoreFile;
        second.emplace(playAlong(gravolta, trader(kGravoltaTheme, "Rider Two"), 1000));
        gravolta.keys = second->keys;
        gravolta.keys.emplace_back("n");
        quit.emplace(playScenario(gravolta));
    }
    static void TearDownTestSuite() {
        first.reset();
        second.reset();
        quit.reset();
    }
    static inline std::optional<ScenarioOutcome> first;
    static inline std::optional<ScenarioOutcome> second;
    static inline std::optional<ScenarioOutcome> quit;
};

TEST_F(GameToTheTable, TheFirstProgramsTraderTakesPlaceOneAndTheFileHoldsIt) {
    const ScenarioOutcome& end = *first;
    ASSERT_FALSE(end.exitStatus);
    ASSERT_LE(end.game.health, 0);             // shot on the way
    const std::int32_t score = end.game.cash;  // the net worth replaced the cash
    ASSERT_GT(score, 0);
    EXPECT_EQ(rowText(end.screen, 1), paddedRow("H I G H   S C O R E S", 29));
    EXPECT_EQ(rowText(end.screen, 4), entryRow(score, "Trader", true));
    EXPECT_EQ(cellColours(end.screen, 4, 5, 1), "f1");
    for (int row = 5; row <= 24; ++row) {
        EXPECT_EQ(rowText(end.screen, row), paddedRow("")) << row;
    }
    EXPECT_EQ(rowText(end.screen, 25).substr(33, 11), "Play again?");
    ASSERT_TRUE(end.scoreFile);
    EXPECT_EQ(*end.scoreFile, entryBytes("Trader", score, true) + std::string(19 * 46, '\0'));
}

TEST_F(GameToTheTable, TheOtherProgramKeepsTheEntryAndPutsItsOwnAbove) {
    const std::int32_t firstScore = first->game.cash;
    const ScenarioOutcome& end = *second;
    ASSERT_FALSE(end.exitStatus);
    ASSERT_GT(end.game.health, 0);
    const std::int32_t score = end.game.cash;
    ASSERT_GT(score, firstScore);
    EXPECT_EQ(dateText(end.game).substr(0, 6), "12-31-");
    EXPECT_EQ(rowText(end.screen, 4), entryRow(score, "Rider Two", false));
    EXPECT_EQ(rowText(end.screen, 5), entryRow(firstScore, "Trader", true));
    EXPECT_EQ(cellColours(end.screen, 4, 5, 1), "f1");  // the new entry
    EXPECT_EQ(cellColours(end.screen, 5, 5, 1), "71");  // the older one
    EXPECT_EQ(rowText(end.screen, 6), paddedRow(""));
    ASSERT_TRUE(end.scoreFile);
    EXPECT_EQ(*end.scoreFile, entryBytes("Rider Two", score, false) + entryBytes("Trader", firstScore, true) +
                                  std::string(18 * 46, '\0'));

    ASSERT_TRUE(quit->exitStatus);
    EXPECT_EQ(*quit->exitStatus, 0);
    EXPECT_EQ(quit->scoreFile, end.scoreFile);
}

// The program itself does not get past its start when the file cannot be
// had: it stops with the reason and exits with status 1.
class ProgramStart : public ScoreDirTest {};

std::string startReport() {
    scripted::pushKey(Key::character('x'));  // for the stop's pause
    const int status = runProgram(kGravoltaTheme, RunSettings{{}, kHighScoreFileName, 0x123400});
    std::string report = "status " + std::to_string(status) + (scripted::isOpen() ? " open" : " closed");
    for (int row = 1; row <= 25; ++row) {
        report += "\n" + screenRow(row);
    }
    return report;
}

TEST_F(ProgramStart, StopsWithStatusOneWhenTheFileCannotBeOpened) {
    std::filesystem::create_directory(kHighScoreFileName);
    const std::string report = startReport();
    EXPECT_EQ(report.substr(0, report.find('\n')), "status 1 closed") << report;
    EXPECT_NE(report.find("kavelmir.sco: Is a directory"), std::string::npos) << report;
}

TEST_F(ProgramStart, StopsWithStatusOneWhereTheFileCannotBeCreated) {
    ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
    const std::optional<std::string> report = runWithoutPrivileges(startReport);
    if (!report) {
        GTEST_SKIP() << "cannot give up root";
    }
    EXPECT_EQ(report->substr(0, report->find('\n')), "status 1 closed") << *report;
    EXPECT_NE(report->find("kavelmir.sco: Permission denied"), std::string::npos) << *report;
    EXPECT_FALSE(std::filesystem::exists(kHighScoreFileName));
}

}  // namespace

}  // namespace kavelmir
