// kavelmir.sco across games and programs: created, read only when it is
// 920 bytes long, written whole after a game that enters the table, and
// merged when another program saved in between. Files of other lengths are
// tested in hostile_file_test.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/high_scores/file/score_file.hpp"
#include "engine/high_scores/table.hpp"
#include "support/score_fixture.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

class ScoreFile : public ScoreDirTest {
protected:
    // One finished game whose result enters the table under `name`.
    void playToTheTable(std::int32_t netWorth, std::string_view name) {
        game = endedGame(netWorth, 0, 0);
        keys(typed(name));
        finishGame(run);
        EXPECT_EQ(scripted::keysLeft(), 0U);
    }
};

HighScoreTable withEntryAt(HighScoreTable table, int place, const HighScoreEntry& entry) {
    insertHighScore(table, place, entry);
    return table;
}

// What the scripted clock's today() gives.
constexpr std::string_view kToday = "12-05-1996";

TEST_F(ScoreFile, FirstStartCreatesAnEmptyFileAndTheFirstGameTakesPlaceOne) {
    ASSERT_FALSE(fs::exists(kHighScoreFileName));
    loadHighScores(run);
    EXPECT_EQ(fileBytes(kHighScoreFileName), std::vector<std::uint8_t>{});
    EXPECT_EQ(run.highScores, HighScoreTable{});

    playToTheTable(5300, "Ann");
    std::vector<std::uint8_t> expected = tableBytes(withEntryAt({}, 1, scoreEntry("Ann", 5300, kToday)));
    ASSERT_EQ(expected.size(), 920U);
    EXPECT_TRUE(std::all_of(expected.begin() + 46, expected.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(fileBytes(kHighScoreFileName), expected);
}

TEST_F(ScoreFile, AFileOfExactly920BytesIsLoaded) {
    writeFileBytes(kHighScoreFileName, tableBytes(fullTable()));
    loadHighScores(run);
    EXPECT_EQ(run.highScores, fullTable());
}

TEST_F(ScoreFile, AFullTableTakesOnlyResultsAboveItsTwentieth) {
    const std::vector<std::uint8_t> start = tableBytes(fullTable());
    writeFileBytes(kHighScoreFileName, start);
    loadHighScores(run);

    game = endedGame(22000, 0, 0);
    finishGame(run);  // no name is asked for: no key is needed
    EXPECT_EQ(fileBytes(kHighScoreFileName), start);
    EXPECT_EQ(run.highScores, fullTable());

    playToTheTable(22001, "Cy");
    HighScoreTable expected = fullTable();
    expected[19] = scoreEntry("Cy", 22001, kToday);
    EXPECT_EQ(run.highScores, expected);
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(expected));
}

TEST_F(ScoreFile, TheLaterOfTwoEqualResultsGoesBelow) {
    loadHighScores(run);
    playToTheTable(4000, "First");
    playToTheTable(4000, "Second");
    playToTheTable(4001, "Third");
    HighScoreTable expected;
    expected[0] = scoreEntry("Third", 4001, kToday);
    expected[1] = scoreEntry("First", 4000, kToday);
    expected[2] = scoreEntry("Second", 4000, kToday);
    EXPECT_EQ(run.highScores, expected);
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(expected));
}

TEST_F(ScoreFile, NoResultOfZeroOrBelowEntersAnEmptyTable) {
    loadHighScores(run);
    for (const auto& [cash, debt] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {5000, 5001}, {0, INT32_MAX}}) {
        game = endedGame(cash, 0, debt);
        finishGame(run);
        EXPECT_EQ(fileBytes(kHighScoreFileName), std::vector<std::uint8_t>{}) << cash << " " << debt;
        EXPECT_EQ(run.highScores, HighScoreTable{});
    }
}

TEST_F(ScoreFile, EntriesOfAnotherProgramSavedMeanwhileAreKept) {
    loadHighScores(run);  // empty at our start
    HighScoreTable theirs;
    theirs[0] = scoreEntry("Other program", 500, "12-04-1996");
    theirs[1] = scoreEntry("Earlier", 100, "12-03-1996", true);
    writeFileBytes(kHighScoreFileName, tableBytes(theirs));

    playToTheTable(300, "Mine");
    const HighScoreTable expected = withEntryAt(theirs, 2, scoreEntry("Mine", 300, kToday));
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(expected));
    EXPECT_EQ(run.highScores, expected);  // the screen shows the merged table
}

TEST_F(ScoreFile, AResultPushedOutByAnotherProgramIsNotWritten) {
    loadHighScores(run);
    HighScoreTable theirs;
    for (auto& entry : theirs) {
        entry = scoreEntry("Better", 1000000);
    }
    writeFileBytes(kHighScoreFileName, tableBytes(theirs));

    playToTheTable(300, "Mine");  // our table had room, so the name was asked
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(theirs));
    EXPECT_EQ(run.highScores, theirs);
}

TEST_F(ScoreFile, TwoProgramsSavingAtOnceLoseNothing) {
    // Two processes each save 30 results, interleaved in value, as fast as
    // they can and released at the same moment. Without the lock one would
    // overwrite what the other had just written; with it the file ends with
    // the best 20 of all 60.
    constexpr int kEach = 30;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int program = 0; program < 2; ++program) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char none = 0;
            (void)::read(gate[0], &none, 1);  // returns when the parent closes the gate
            try {
                HighScoreTable ours;
                FilePlace place;
                for (int i = 0; i < kEach; ++i) {
                    const std::int32_t score = 1000 + 2 * i + program;
                    ours = mergeIntoScoreFile(kHighScoreFileName, place, ours,
                                              scoreEntry("p" + std::to_string(program), score), LockWait::untilFree)
                               .table;
                }
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    HighScoreTable expected;
    for (int k = 0; k < kHighScoreEntries; ++k) {
        const std::int32_t score = 1000 + 2 * kEach - 1 - k;
        expected[static_cast<std::size_t>(k)] = scoreEntry("p" + std::to_string(score % 2), score);
    }
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(expected));
}

// How a child process that was started while another program holds the file
// got on: it waited for the lock (the kernel lists it as a blocked waiter in
// /proc/locks), or it went ahead and finished.
enum class ChildAtLock { Waiting, Finished, Unknown };

ChildAtLock watchChildAtLock(pid_t child) {
    const std::string pid = std::to_string(child);
    for (int attempt = 0; attempt < 20000; ++attempt) {
        std::ifstream locks("/proc/locks");
        if (!locks) {
            return ChildAtLock::Unknown;
        }
        for (std::string line; std::getline(locks, line);) {
            std::istringstream words(line);
            std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
            if (fields.size() > 5 && fields[1] == "->" && fields[5] == pid) {
                return ChildAtLock::Waiting;
            }
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return ChildAtLock::Finished;
        }
        ::usleep(500);
    }
    return ChildAtLock::Unknown;
}

// Holds the file the way another program would while it saves.
class ScoreFileHeldElsewhere : public ScoreFile {
protected:
    void SetUp() override {
        ScoreFile::SetUp();
        writeFileBytes(kHighScoreFileName, {});
        other = ::open(kHighScoreFileName, O_RDWR);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
    }
    void TearDown() override {
        if (other >= 0) {
            ::close(other);
        }
        ScoreFile::TearDown();
    }

    // Starts `body` in a child process; it must wait for the lock. Then the
    // other program writes `theirs` and lets go. Returns the child's exit status.
    int runWhileHeld(const std::function<void()>& body, const HighScoreTable& theirs) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The inherited descriptor shares the lock; only the parent may hold it.
            ::close(other);
            try {
                body();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        EXPECT_GT(child, 0);
        const ChildAtLock seen = watchChildAtLock(child);
        if (seen == ChildAtLock::Unknown) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ADD_FAILURE() << "cannot tell whether the child waits for the lock";
            return -1;
        }
        EXPECT_EQ(seen, ChildAtLock::Waiting) << "the child did not wait for the other program's lock";
        const std::vector<std::uint8_t> bytes = tableBytes(theirs);
        EXPECT_EQ(::pwrite(other, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(other);  // lets go of the lock
        other = -1;
        int status = 0;
        if (seen == ChildAtLock::Waiting) {
            EXPECT_EQ(::waitpid(child, &status, 0), child);
        }
        return status;
    }

    int other = -1;
};

TEST_F(ScoreFileHeldElsewhere, ASaveWaitsAndThenKeepsWhatTheOtherProgramWrote) {
    HighScoreTable theirs;
    theirs[0] = scoreEntry("Holder", 80);
    const int status = runWhileHeld(
        [] {
            FilePlace place;
            (void)mergeIntoScoreFile(kHighScoreFileName, place, {}, scoreEntry("Waiting", 50), LockWait::untilFree);
        },
        theirs);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(withEntryAt(theirs, 2, scoreEntry("Waiting", 50))));
}

TEST_F(ScoreFileHeldElsewhere, LoadingWaitsUntilTheOtherProgramHasWritten) {
    // The child tells by its exit status whether it read the whole new table.
    const int status = runWhileHeld(
        [] {
            FilePlace place;
            const auto table = readScoreFile(kHighScoreFileName, place, LockWait::untilFree).table;
            ::_exit(table && *table == fullTable() ? 0 : 1);
        },
        fullTable());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ScoreFile, WhatOneProgramWritesTheOtherReads) {
    // gravolta and kavelmir share the file; the themes only change the texts.
    RunContext gravolta(kGravoltaTheme);
    loadHighScores(gravolta);
    gravolta.game = endedGame(700, 0, 0, 0);
    keys({"\x1b"});  // Esc: the theme's anonymous name
    finishGame(gravolta);
    const HighScoreTable writtenByA = gravolta.highScores;
    EXPECT_EQ(writtenByA[0], scoreEntry(kGravoltaTheme.text(Slot::anonymous_name), 700, kToday, true));

    RunContext kavelmir(kKavelmirTheme);
    loadHighScores(kavelmir);
    EXPECT_EQ(kavelmir.highScores, writtenByA);
    kavelmir.game = endedGame(900, 0, 0);
    keys({"\x1b"});
    finishGame(kavelmir);

    RunContext gravoltaAgain(kGravoltaTheme);
    loadHighScores(gravoltaAgain);
    EXPECT_EQ(gravoltaAgain.highScores[0], scoreEntry(kKavelmirTheme.text(Slot::anonymous_name), 900, kToday));
    EXPECT_EQ(gravoltaAgain.highScores[1], writtenByA[0]);
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(gravoltaAgain.highScores));
}

}  // namespace

}  // namespace kavelmir
