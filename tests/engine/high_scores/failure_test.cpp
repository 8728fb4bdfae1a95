// When kavelmir.sco cannot be created, opened, read or written the program
// stops with a message that names the file and the reason.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

class ScoreFileFailure : public ScoreDirTest {
protected:
    // The name for the table is typed before the stop's key is queued.
    void finishAWinningGame() {
        game = endedGame(300000, 0, 0);  // beats every fixture table
        finishGame(run);
    }
};

// How a body that should stop the program ended, as one text: the exit
// status, then the screen rows. Keys the body reads are queued before.
std::string stopReport(const std::function<void()>& body) {
    const std::optional<int> status = stopStatusOf(body);
    std::string report = status ? "status " + std::to_string(*status) : std::string("no stop");
    for (int row = 1; row <= 25; ++row) {
        report += "\n" + screenRow(row);
    }
    return report;
}

void expectStop(const std::string& report, const std::string& reason) {
    EXPECT_EQ(report.substr(0, report.find('\n')), "status 1") << report;
    EXPECT_NE(report.find(std::string(kHighScoreFileName) + ": " + reason), std::string::npos) << report;
    EXPECT_NE(report.find("Hit any key to return to system"), std::string::npos) << report;
}

TEST_F(ScoreFileFailure, ADirectoryOfTheFilesNameStopsTheStart) {
    fs::create_directory(kHighScoreFileName);
    expectStop(stopReport([this] { loadHighScores(run); }), "Is a directory");
}

TEST_F(ScoreFileFailure, AFullDiskStopsTheSave) {
    fs::create_symlink("/dev/full", kHighScoreFileName);
    loadHighScores(run);  // nothing to read there, and no complaint
    EXPECT_EQ(run.highScores, HighScoreTable{});
    scripted::pushKeys(typed("Dee"));
    expectStop(stopReport([this] { finishAWinningGame(); }), "No space left on device");
}

// The permission cases run in a child process without root's override of
// file permissions, so they bite also when the tests run as root.
class ScoreFilePermissions : public ScoreFileFailure {
protected:
    std::string withoutPrivileges(const std::function<std::string()>& body) {
        const std::optional<std::string> answer = runWithoutPrivileges(body);
        if (!answer) {
            skipped = true;
            return {};
        }
        return *answer;
    }
    bool skipped = false;
};

TEST_F(ScoreFilePermissions, ADirectoryWhereTheFileCannotBeCreatedStopsTheStart) {
    ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
    const std::string report = withoutPrivileges([this] { return stopReport([this] { loadHighScores(run); }); });
    if (skipped) {
        GTEST_SKIP() << "cannot give up root";
    }
    expectStop(report, "Permission denied");
    EXPECT_FALSE(fs::exists(kHighScoreFileName));
}

TEST_F(ScoreFilePermissions, AnUnreadableFileStopsTheStart) {
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    writeFileBytes(kHighScoreFileName, tableBytes(fullTable()));
    ASSERT_EQ(::chmod(kHighScoreFileName, 0), 0);
    const std::string report = withoutPrivileges([this] { return stopReport([this] { loadHighScores(run); }); });
    if (skipped) {
        GTEST_SKIP() << "cannot give up root";
    }
    expectStop(report, "Permission denied");
}

TEST_F(ScoreFilePermissions, AReadOnlyFileIsReadButTheSaveStops) {
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    const std::vector<std::uint8_t> start = tableBytes(fullTable());
    writeFileBytes(kHighScoreFileName, start);
    ASSERT_EQ(::chmod(kHighScoreFileName, 0444), 0);
    const std::string report = withoutPrivileges([this] {
        loadHighScores(run);
        if (run.highScores != fullTable()) {
            return std::string("the read-only file was not read");
        }
        scripted::pushKeys(typed("Dee"));
        return stopReport([this] { finishAWinningGame(); });
    });
    if (skipped) {
        GTEST_SKIP() << "cannot give up root";
    }
    expectStop(report, "Permission denied");
    EXPECT_EQ(fileBytes(kHighScoreFileName), start);
}

// A file of another length is kept aside before a save writes over it; where
// no copy can be made, the save stops instead, with the file as it was.
TEST_F(ScoreFilePermissions, AFileThatCannotBeKeptAsideIsNotWrittenOver) {
    std::vector<std::uint8_t> start = tableBytes(fullTable());
    start.push_back('\n');
    writeFileBytes(kHighScoreFileName, start);
    ASSERT_EQ(::chmod(kHighScoreFileName, 0666), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
    const std::string report = withoutPrivileges([this] {
        loadHighScores(run);
        scripted::pushKeys(typed("Dee"));
        return stopReport([this] { finishAWinningGame(); });
    });
    if (skipped) {
        GTEST_SKIP() << "cannot give up root";
    }
    EXPECT_EQ(report.substr(0, report.find('\n')), "status 1") << report;
    EXPECT_NE(report.find(std::string(kHighScoreFileName) + ".bad: Permission denied"), std::string::npos) << report;
    EXPECT_EQ(fileBytes(kHighScoreFileName), start);
}

}  // namespace

}  // namespace kavelmir
