// The directory that holds the score file is the one the start found, held
// open for the whole run: renamed during a game it still gets the entry, a
// link put in its place is never written through, and a directory deleted
// during the game gives the file error.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/high_scores/table.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kToday = "12-05-1996";  // the scripted clock's today()
const std::string kInTables = "tables/" + std::string(kHighScoreFileName);

class HeldDirectory : public ScoreDirTest {
protected:
    // The start, in tables/, holding fullTable().
    void SetUp() override {
        ScoreDirTest::SetUp();
        fs::create_directory("tables");
        writeFileBytes(kInTables, tableBytes(fullTable()));
        run.scoreFilePath = kInTables;
        loadHighScores(run);
        checkHighScoresCanBeSaved(run);
        ASSERT_EQ(run.highScores, fullTable());
    }

    // The end of a game that enters the table at place 1.
    std::optional<int> finishAWinningGame() {
        game = endedGame(300000, 0, 0);
        scripted::pushKeys(typed("Bo"));
        return stopStatusOf([this] { finishGame(run); });
    }

    static std::vector<std::uint8_t> savedTable() {
        HighScoreTable table = fullTable();
        insertHighScore(table, 1, scoreEntry("Bo", 300000, kToday));
        return tableBytes(table);
    }
};

TEST_F(HeldDirectory, ARenamedDirectoryGetsTheEntry) {
    fs::rename("tables", "tables.old");
    fs::create_directory("tables");  // a new one in its place, which stays as it is
    EXPECT_EQ(finishAWinningGame(), std::nullopt) << screenRow(22);
    EXPECT_EQ(fileBytes("tables.old/" + std::string(kHighScoreFileName)), savedTable());
    EXPECT_TRUE(fs::is_empty("tables"));
}

TEST_F(HeldDirectory, ALinkPutInTheDirectorysPlaceIsNeverWrittenThrough) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to play beside another user's link";
    }
    fs::create_directory("rootonly");
    fs::rename("tables", "tables.old");
    fs::create_symlink("rootonly", "tables");
    ASSERT_EQ(::lchown("tables", 65534, 65534), 0);
    EXPECT_EQ(finishAWinningGame(), std::nullopt) << screenRow(22);
    EXPECT_TRUE(fs::is_empty("rootonly")) << "written through the link";
    EXPECT_EQ(fileBytes("tables.old/" + std::string(kHighScoreFileName)), savedTable());
}

TEST_F(HeldDirectory, ADeletedDirectoryGivesTheFileError) {
    fs::remove_all("tables");
    EXPECT_EQ(finishAWinningGame(), 1);
    EXPECT_TRUE(screenShows(kInTables + ": No such file or directory")) << screenRow(1);
    EXPECT_FALSE(fs::exists("tables"));
}

}  // namespace

}  // namespace kavelmir
