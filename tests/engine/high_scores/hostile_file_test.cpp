// kavelmir.sco as a careless or hostile user leaves it: a length other than
// 920 (an editor's line end, a cut-off copy), a link to somebody's text, old
// kept copies in the way, and another program holding the lock. Nothing that
// was in the file is ever lost, and the game never stands still unexplained.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/scripted/controls.hpp"
#include "engine/high_scores/file/score_file.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kToday = "12-05-1996";  // the scripted clock's today()
const std::string kFile = kHighScoreFileName;
const std::string kKept = kFile + ".bad";

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> withExtra(std::vector<std::uint8_t> bytes, std::size_t length, std::uint8_t fill) {
    bytes.resize(length, fill);
    return bytes;
}

// Six kilobytes of somebody's notes.
std::vector<std::uint8_t> someonesText() {
    std::string text;
    for (int line = 1; text.size() < 6000; ++line) {
        text += "Line " + std::to_string(line) + " of notes that have nothing to do with the game.\n";
    }
    return bytesOf(text);
}

struct HostileFile {
    const char* name;
    std::vector<std::uint8_t> bytes;      // what the file (or the link's target) holds at the start
    bool link = false;                    // kavelmir.sco is a link to notes.txt, which holds the bytes
    std::vector<std::string> keptBefore;  // earlier copies already there, each holding its own name
    std::string keptAs;                   // where the bytes must go; "" when there is nothing to keep
};

std::vector<HostileFile> hostileFiles() {
    const std::vector<std::uint8_t> table = tableBytes(fullTable());
    return {
        {"an editor's line end after twenty entries", withExtra(table, 921, '\n'), false, {}, kKept},
        {"one stray byte", {'x'}, false, {}, kKept},
        {"one byte short", withExtra(table, 919, 0), false, {}, kKept},
        {"a longer file", withExtra(table, 1000, 0xAB), false, {}, kKept},
        {"a link to somebody's text", someonesText(), true, {}, kKept},
        {"earlier copies in the way", withExtra(table, 921, '\n'), false, {kKept, kKept + ".1"}, kKept + ".2"},
        {"an empty file, as the first start leaves it", {}, false, {}, ""},
    };
}

class HostileScoreFile : public ScoreDirTest {};

TEST_F(HostileScoreFile, AFileOfAnotherLengthIsKeptAsideBeforeTheTableIsWritten) {
    for (const HostileFile& c : hostileFiles()) {
        SCOPED_TRACE(c.name);
        for (const auto& item : fs::directory_iterator(directory)) {
            fs::remove(item.path());
        }
        const std::string target = c.link ? "notes.txt" : kFile;
        writeFileBytes(target, c.bytes);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        if (c.link) {
            fs::create_symlink(target, kFile);
        }
        for (const std::string& earlier : c.keptBefore) {
            writeFileBytes(earlier, bytesOf(earlier));
        }

        run.highScores = fullTable();  // whatever was in memory before goes
        loadHighScores(run);
        EXPECT_EQ(run.highScores, HighScoreTable{}) << "a file of another length is ignored at the start";
        game = endedGame(1000, 0, 0);
        keys(typed("Bo"));
        finishGame(run);

        HighScoreTable expected{};
        expected[0] = scoreEntry("Bo", 1000, kToday);
        EXPECT_EQ(fileBytes(target), tableBytes(expected)) << "a valid table, where a link points";
        EXPECT_EQ(fs::is_symlink(kFile), c.link);
        for (const std::string& earlier : c.keptBefore) {
            EXPECT_EQ(fileBytes(earlier), bytesOf(earlier)) << earlier << " was overwritten";
        }
        const std::string note = "    The old " + kFile + " was not a score table: kept as " + c.keptAs;
        if (c.keptAs.empty()) {
            EXPECT_EQ(fs::exists(kKept), !c.keptBefore.empty());
            EXPECT_FALSE(screenShows("was not a score table")) << screenRow(5);
        } else {
            EXPECT_EQ(fileBytes(c.keptAs), c.bytes) << "the old bytes, whole";
            EXPECT_FALSE(fs::is_symlink(c.keptAs));
            EXPECT_EQ(fs::status(c.keptAs).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << "the copy is the player's alone, though the file was readable by its group";
            // One line under the table (Bo's entry is on row 4), in yellow on blue.
            EXPECT_EQ(screenRow(5), paddedRow(note));
            EXPECT_EQ(colourCode(screenCell(5, 5).attr), "e1");
            EXPECT_EQ(colourCode(screenCell(5, 80).attr), "e1");
        }

        // The next start reads the table again, and the next save simply merges.
        run.highScores = {};
        loadHighScores(run);
        EXPECT_EQ(run.highScores, expected);
        game = endedGame(2000, 0, 0);
        keys(typed("Cy"));
        finishGame(run);
        EXPECT_EQ(fileBytes(target)->size(), 920U);
        EXPECT_FALSE(fs::exists(c.keptAs.empty() ? kKept + ".9" : c.keptAs + ".1"));
        EXPECT_FALSE(screenShows("was not a score table"));
    }
}

// Both programs started while the file had another length, so both ignored
// it; the first save keeps it aside and writes a valid table, and the second
// merges into that table instead of writing over it.
TEST_F(HostileScoreFile, TheSecondOfTwoProgramsThatIgnoredTheFileMergesIntoTheFirstOnesTable) {
    const std::vector<std::uint8_t> original = withExtra(tableBytes(fullTable()), 921, '\n');
    writeFileBytes(kFile, original);
    loadHighScores(run);
    ASSERT_EQ(run.highScores, HighScoreTable{});

    FilePlace otherProgramsPlace;
    const MergedHighScores theirs =
        mergeIntoScoreFile(kHighScoreFileName, otherProgramsPlace, {}, scoreEntry("Other program", 500, "12-04-1996"),
                           LockWait::untilFree);
    EXPECT_EQ(theirs.keptAs, kKept);
    game = endedGame(300, 0, 0);
    keys(typed("Mine"));
    finishGame(run);

    HighScoreTable expected{};
    expected[0] = scoreEntry("Other program", 500, "12-04-1996");
    expected[1] = scoreEntry("Mine", 300, kToday);
    EXPECT_EQ(run.highScores, expected);
    EXPECT_EQ(fileBytes(kFile), tableBytes(expected));
    EXPECT_EQ(fileBytes(kKept), original);
    EXPECT_FALSE(fs::exists(kKept + ".1"));
    EXPECT_FALSE(screenShows("was not a score table"));
}

// With a result that finds no place nothing is written, so nothing is kept.
TEST_F(HostileScoreFile, NoSaveNoCopy) {
    const std::vector<std::uint8_t> original = withExtra(tableBytes(fullTable()), 921, '\n');
    writeFileBytes(kFile, original);
    loadHighScores(run);
    game = endedGame(0, 0, 0);
    finishGame(run);
    EXPECT_EQ(fileBytes(kFile), original);
    EXPECT_FALSE(fs::exists(kKept));
}

// A copy that fails after it was made (here the file-size limit of the
// process, as a nearly full disk would) is taken away again: no half copy is
// left, the file keeps its bytes, and the save stops naming the copy.
TEST_F(HostileScoreFile, ACopyThatFailsHalfWayIsTakenAway) {
    const std::vector<std::uint8_t> original = someonesText();  // 6 kB, more than the limit
    writeFileBytes(kFile, original);
    const std::string report = runWithin(10, [this] {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return std::string("no limit");
        }
        loadHighScores(run);
        game = endedGame(1000, 0, 0);
        keys(typed("Bo"));
        const std::optional<int> status = stopStatusOf([this] { finishGame(run); });
        return std::to_string(status.value_or(0)) + (screenShows(kKept + ": File too large") ? " named" : "");
    });
    EXPECT_EQ(report, "1 named");
    EXPECT_FALSE(fs::exists(kKept)) << "half a copy left";
    EXPECT_EQ(fileBytes(kFile), original);
}

// A note that would run into the row of "Play again?" (a full table and a
// long name of the file) is cut at the end of row 24.
TEST_F(HostileScoreFile, TheNoteNeverReachesTheBottomRow) {
    const std::string longName = std::string(200, 'n') + ".sco";
    run.scoreFilePath = longName;
    writeFileBytes(longName, {'x'});
    loadHighScores(run);
    run.highScores = fullTable();  // as earlier games of this run left it
    game = endedGame(300000, 0, 0);
    keys(typed("Bo"));
    finishGame(run);
    EXPECT_EQ(fileBytes(longName + ".bad"), bytesOf("x"));
    EXPECT_EQ(screenRow(24).substr(0, 20), "    The old nnnnnnnn");
    EXPECT_EQ(screenRow(24).substr(76), "nnnn");
    EXPECT_EQ(screenRow(25), std::string(80, ' '));
    EXPECT_EQ(screenRow(1).substr(28, 21), "H I G H   S C O R E S") << "nothing scrolled";
}

// Another program holds the file's lock (here: this process, through a
// descriptor of its own, which flock treats as another holder).
class ScoreFileLockedByAnother : public ScoreDirTest {
protected:
    void SetUp() override {
        ScoreDirTest::SetUp();
        holder() = ::open(kHighScoreFileName, O_RDWR | O_CREAT, 0666);
        ASSERT_GE(holder(), 0);
        ASSERT_EQ(::flock(holder(), LOCK_EX), 0);
        noticeAt() = -1;
        scripted::setFrameWatcher(watchForTheNotice);
        // A game that never says it waits would wait for ever: the holder
        // gives up after two seconds, and the test sees no notice.
        std::signal(SIGALRM, [](int) {
            if (holder() >= 0) {
                ::close(holder());
                holder() = -1;
            }
        });
        ::alarm(2);
    }
    void TearDown() override {
        ::alarm(0);
        std::signal(SIGALRM, SIG_DFL);
        scripted::setFrameWatcher(nullptr);
        if (holder() >= 0) {
            ::close(holder());
            holder() = -1;
        }
        ScoreDirTest::TearDown();
    }

    static int& holder() {
        static int fd = -1;
        return fd;
    }
    static std::int64_t& noticeAt() {  // the tick count at which the notice showed
        static std::int64_t ticks = -1;
        return ticks;
    }
    static std::uint32_t& startTicks() {
        static std::uint32_t ticks = 0;
        return ticks;
    }
    static constexpr std::string_view kNotice = " Waiting for kavelmir.sco, which another program is using...";

    // Lets go of the lock once the game has said that it waits.
    static void watchForTheNotice(const Frame& frame) {
        if (noticeAt() < 0 && rowText(frame, 22).starts_with(kNotice)) {
            noticeAt() = static_cast<std::int64_t>(scripted::ticks() - startTicks());
            ::close(holder());
            holder() = -1;
        }
    }
};

TEST_F(ScoreFileLockedByAnother, TheSaveSaysAfterAboutASecondThatItWaitsThenMerges) {
    HighScoreTable theirs{};
    theirs[0] = scoreEntry("Holder", 800);
    const std::vector<std::uint8_t> bytes = tableBytes(theirs);
    ASSERT_EQ(::pwrite(holder(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));

    game = endedGame(500, 0, 0);
    keys(typed("Waiter"));
    startTicks() = scripted::ticks();
    finishGame(run);
    EXPECT_EQ(noticeAt(), 18) << "18 ticks, about a second";
    HighScoreTable expected = theirs;
    expected[1] = scoreEntry("Waiter", 500, kToday);
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(expected)) << "merged with what the holder wrote";
    EXPECT_EQ(run.highScores, expected);
}

TEST_F(ScoreFileLockedByAnother, TheStartSaysSoToo) {
    startTicks() = scripted::ticks();
    loadHighScores(run);
    EXPECT_EQ(noticeAt(), 18);
    EXPECT_EQ(screenRow(22).substr(0, kNotice.size()), kNotice);
}

// A program that only reads the table holds a shared lock. Another read goes
// on beside it, but a save must have the file to itself: it waits for the
// reader, and says so, like a wait for a program that saves.
class ScoreFileReadByAnother : public ScoreFileLockedByAnother {
protected:
    void SetUp() override {
        ScoreFileLockedByAnother::SetUp();
        ASSERT_EQ(::flock(holder(), LOCK_SH), 0);  // the holder now only reads
    }
};

TEST_F(ScoreFileReadByAnother, ASaveWaitsForTheReaderAndSaysSo) {
    game = endedGame(500, 0, 0);
    keys(typed("Waiter"));
    startTicks() = scripted::ticks();
    finishGame(run);
    EXPECT_EQ(noticeAt(), 18) << "the save did not wait for the reader";
    HighScoreTable expected{};
    expected[0] = scoreEntry("Waiter", 500, kToday);
    EXPECT_EQ(fileBytes(kFile), tableBytes(expected));
}

TEST_F(ScoreFileReadByAnother, AStartReadsBesideTheReaderWithoutWaiting) {
    startTicks() = scripted::ticks();
    loadHighScores(run);
    EXPECT_EQ(noticeAt(), -1);
    EXPECT_EQ(scripted::ticks(), startTicks()) << "not a tick waited";
    EXPECT_EQ(run.highScores, HighScoreTable{});
}

}  // namespace

}  // namespace kavelmir
