// The high-score table as text outside a game: each line as the table
// screen's row, no stored byte reaching the output as a control character,
// and the file read without being created or changed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/high_scores/listing.hpp"
#include "engine/high_scores/screen.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string trimmedRow(int row) {
    std::string text = screenRow(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void setName(HighScoreEntry& entry, const std::string& bytes) {
    entry.name.fill(' ');
    std::copy_n(bytes.begin(), std::min(bytes.size(), entry.name.size()), entry.name.begin());
}

// Names someone else wrote into the file: screen-clearing and title-setting
// sequences, line ends, 8-bit controls, zero bytes; between them entries that
// are not shown, and dead ones.
HighScoreTable hostileTable() {
    HighScoreTable table;
    table[0] = scoreEntry("", INT32_MAX, "12-24-1999");
    setName(table[0], "\x1b[2J\x1b[H");
    table[1] = scoreEntry("", -500);  // not shown, but holds its place
    table[2] = scoreEntry("", 90000, "\x1b]0;x\x07\n\r\x9b");
    setName(table[2], std::string("\x1b]0;owned\x07 ok\x00\x7f\xff", 16));
    table[3] = scoreEntry("Ann", 0);  // not shown
    table[4] = scoreEntry("Dead Dan", 4500, "12-02-1990", true);
    table[5] = scoreEntry("", 3000, "12-03-1990", true);
    setName(table[5], std::string(30, '\0'));
    table[6] = scoreEntry("Bo", 1);
    return table;
}

class HighScoreListingTest : public ScoreDirTest {};

TEST_F(HighScoreListingTest, EachLineIsTheRowTheTableScreenShows) {
    // The screen moves the death mark after a name of 30 zero bytes to the next
    // row; here that entry lives. fullTable's every fourth rider died, with a
    // name short enough for the mark to stay on the row.
    HighScoreTable hostile = hostileTable();
    hostile[5].dead = 0;
    for (const HighScoreTable& table : {hostile, fullTable()}) {
        showHighScoreScreen(scoreTestTheme(), table, std::nullopt, 0, false);
        std::vector<std::string> rows;
        for (int place = 1; place <= kHighScoreEntries; ++place) {
            if (table[static_cast<std::size_t>(place - 1)].score > 0) {
                rows.push_back(trimmedRow(3 + place));
            }
        }
        EXPECT_EQ(linesOf(highScoreListing(table)), rows);
    }
}

TEST_F(HighScoreListingTest, ControlBytesShowAsTheirGlyphs) {
    const std::vector<std::string> lines = linesOf(highScoreListing(hostileTable()));
    const std::vector<std::string> expected = {
        "     $2,147,483,647          12-24-1999          \xe2\x86\x90[2J\xe2\x86\x90[H",
        // The date's tenth byte is a blank.
        "            $90,000          \xe2\x86\x90]0;x\xe2\x80\xa2\xe2\x97\x99\xe2\x99\xaa\xc2\xa2           "
        "\xe2\x86\x90]0;owned\xe2\x80\xa2 ok \xe2\x8c\x82\xc2\xa0",
        "             $4,500          12-02-1990          Dead Dan            (R.I.P.)",
        // Thirty zero bytes show as blanks and push the mark past column 70.
        "             $3,000          12-03-1990" + std::string(10 + 30 + 1, ' ') + "(R.I.P.)",
        "                 $1          12-01-1995          Bo",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(HighScoreListingTest, NoStoredByteBecomesAControlCharacter) {
    // Every byte value in names and dates; the output is UTF-8 with no C0 or
    // C1 control and no DEL, and only line ends break it.
    HighScoreTable table;
    for (int k = 0; k < kHighScoreEntries; ++k) {
        HighScoreEntry& entry = table[static_cast<std::size_t>(k)];
        entry.score = 100 + k;
        for (std::size_t i = 0; i < entry.name.size(); ++i) {
            entry.name[i] = static_cast<char>((k * 40 + static_cast<int>(i)) % 256);
        }
        for (std::size_t i = 0; i < entry.date.size(); ++i) {
            entry.date[i] = static_cast<char>((k * 40 + 30 + static_cast<int>(i)) % 256);
        }
    }
    const std::string text = highScoreListing(table);
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_LE(i + length, text.size());
        std::uint32_t point = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            ASSERT_EQ(next & 0xC0, 0x80) << "not UTF-8 at byte " << i;
            point = (point << 6) | (next & 0x3FU);
        }
        EXPECT_FALSE((point < 0x20 && point != '\n') || (point >= 0x7F && point < 0xA0))
            << "control U+" << std::hex << point << " at byte " << std::dec << i;
        seen.insert(point);
        i += length;
    }
    EXPECT_EQ(linesOf(text).size(), 20U);
    EXPECT_GT(seen.size(), 200U);  // the glyphs of (nearly) all 256 bytes went through
}

TEST_F(HighScoreListingTest, TheDeathMarkStaysOnTheLineOfALongName) {
    struct Case {
        std::size_t nameLength;
        std::size_t markAt;  // column of "(R.I.P.)"
    };
    for (const Case c : {Case{19, 70}, Case{20, 70}, Case{21, 72}, Case{30, 81}}) {
        HighScoreTable table;
        table[0] = scoreEntry(std::string(c.nameLength, 'n'), 700, "12-01-1995", true);
        const std::string line = highScoreListing(table);
        EXPECT_EQ(line.find("(R.I.P.)"), c.markAt - 1) << c.nameLength;
        EXPECT_EQ(line.find('n') + c.nameLength, line.find_last_of('n') + 1);
        EXPECT_TRUE(line.ends_with("(R.I.P.)\n")) << line;
    }
}

// The listing outside a game, from the file.
TEST_F(HighScoreListingTest, NoFileShowsNoScoresAndCreatesNothing) {
    const HighScoreListing listing = listHighScores(kHighScoreFileName, LockWait::untilFree);
    EXPECT_EQ(listing.text, "no high scores yet\n");
    EXPECT_FALSE(listing.error);
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(HighScoreListingTest, WrongLengthsAndNoScoreAboveZeroShowNoScores) {
    HighScoreTable nothingShown;
    nothingShown[0] = scoreEntry("Zero", 0);
    nothingShown[1] = scoreEntry("Below", -7, "12-01-1995", true);
    std::vector<std::vector<std::uint8_t>> files = {{}, tableBytes(nothingShown)};
    for (std::size_t length : {1U, 919U, 921U, 4096U}) {
        std::vector<std::uint8_t> bytes = tableBytes(fullTable());
        bytes.resize(length, 0x41);
        files.push_back(bytes);
    }
    for (const std::vector<std::uint8_t>& bytes : files) {
        SCOPED_TRACE(bytes.size());
        writeFileBytes(kHighScoreFileName, bytes);
        EXPECT_EQ(listHighScores(kHighScoreFileName, LockWait::untilFree).text, "no high scores yet\n");
        EXPECT_EQ(fileBytes(kHighScoreFileName), bytes);
    }
}

TEST_F(HighScoreListingTest, AFileOf920BytesIsListedAndLeftAsItWas) {
    writeFileBytes(kHighScoreFileName, tableBytes(hostileTable()));
    ASSERT_EQ(::chmod(kHighScoreFileName, 0444), 0);  // a file that may only be read will do
    struct stat before {};
    ASSERT_EQ(::stat(kHighScoreFileName, &before), 0);
    const HighScoreListing listing = listHighScores(kHighScoreFileName, LockWait::untilFree);
    EXPECT_EQ(listing.text, highScoreListing(hostileTable()));
    struct stat after {};
    ASSERT_EQ(::stat(kHighScoreFileName, &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(fileBytes(kHighScoreFileName), tableBytes(hostileTable()));
}

TEST_F(HighScoreListingTest, TheChosenFileIsListedAndNamedInErrors) {
    fs::create_directory("elsewhere");
    writeFileBytes("elsewhere/table.bin", tableBytes(fullTable()));
    writeFileBytes(kHighScoreFileName, tableBytes(hostileTable()));
    const HighScoreListing chosen = listHighScores("elsewhere/table.bin", LockWait::untilFree);
    const HighScoreListing directoryInstead = listHighScores("elsewhere", LockWait::untilFree);
    EXPECT_EQ(chosen.text, highScoreListing(fullTable()));
    EXPECT_EQ(directoryInstead.error, "elsewhere: Is a directory");
    EXPECT_EQ(directoryInstead.text, "");
    // Right under the root, and the root itself.
    EXPECT_EQ(listHighScores("/etc", LockWait::untilFree).error, "/etc: Is a directory");
    EXPECT_EQ(listHighScores("/", LockWait::untilFree).error, "/: Is a directory");
}

TEST_F(HighScoreListingTest, ADirectoryIsAnErrorWhateverItsSize) {
    // A directory of fewer than 920 bytes (as tmpfs has them) is no table of
    // the wrong length either: a game could not open it for writing.
    std::string small = "/dev/shm/kavelmir-listing-XXXXXX";
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(small.data()) == nullptr) {
        GTEST_SKIP() << "no /dev/shm for a small directory";
    }
    struct stat status {};
    ASSERT_EQ(::stat(small.c_str(), &status), 0);
    EXPECT_LT(status.st_size, 920) << "not a small directory";
    const HighScoreListing listing = listHighScores(small, LockWait::untilFree);
    fs::remove(small);
    EXPECT_EQ(listing.error, small + ": Is a directory");
}

TEST_F(HighScoreListingTest, AnUnreadableFileIsAnError) {
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    writeFileBytes(kHighScoreFileName, tableBytes(fullTable()));
    ASSERT_EQ(::chmod(kHighScoreFileName, 0), 0);
    const std::optional<std::string> answer = runWithoutPrivileges([] {
        const HighScoreListing listing = listHighScores(kHighScoreFileName, LockWait::untilFree);
        return listing.error.value_or("no error") + "|" + listing.text;
    });
    if (!answer) {
        GTEST_SKIP() << "cannot give up root";
    }
    EXPECT_EQ(*answer, "kavelmir.sco: Permission denied|");
}

// A brief look at a file another program holds lists nothing and says so,
// naming the file for the printer's line; the look until free then lists.
TEST_F(HighScoreListingTest, ABriefLookAtAHeldFileSaysItIsHeld) {
    writeFileBytes(kHighScoreFileName, tableBytes(fullTable()));
    const int holder = ::open(kHighScoreFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const HighScoreListing held = listHighScores(kHighScoreFileName, LockWait::briefly);
    ::close(holder);
    EXPECT_EQ(held.heldByAnother, kHighScoreFileName);
    EXPECT_EQ(held.text, "");
    EXPECT_EQ(held.error, std::nullopt);
    EXPECT_EQ(listHighScores(kHighScoreFileName, LockWait::briefly).text, highScoreListing(fullTable()));
}

TEST_F(HighScoreListingTest, AFifoInTheFilesPlaceDoesNotHangTheLook) {
    ASSERT_EQ(::mkfifo(kHighScoreFileName, 0600), 0);
    EXPECT_EQ(runWithin(2, [] { return listHighScores(kHighScoreFileName, LockWait::untilFree).text; }),
              "no high scores yet\n");
}

// A look follows links as a game does: the player's own, to a table
// elsewhere (or to nothing yet, which stays nothing), but never somebody
// else's, which could show a file the player may not read otherwise.
TEST_F(HighScoreListingTest, ALookFollowsOnlyThePlayersOwnLinks) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to look beside another user's link";
    }
    struct Case {
        const char* what;
        const char* target;  // where the link points; "table.bin" holds fullTable()
        uid_t owner;
        std::string text;
        std::optional<std::string> error;
    };
    const std::string refused = "kavelmir.sco: is somebody else's symbolic link, which the game does not follow";
    for (const Case& c :
         {Case{"the player's own link to a table", "table.bin", ::geteuid(), highScoreListing(fullTable()),
               std::nullopt},
          Case{"the player's own link to nothing", "missing.bin", ::geteuid(), "no high scores yet\n", std::nullopt},
          Case{"another user's link to a table", "table.bin", 65534, "", refused},
          Case{"another user's link to nothing", "missing.bin", 65534, "", refused}}) {
        SCOPED_TRACE(c.what);
        fs::remove(kHighScoreFileName);
        writeFileBytes("table.bin", tableBytes(fullTable()));
        fs::create_symlink(c.target, kHighScoreFileName);
        ASSERT_EQ(::lchown(kHighScoreFileName, c.owner, static_cast<gid_t>(-1)), 0);
        const HighScoreListing listing = listHighScores(kHighScoreFileName, LockWait::untilFree);
        EXPECT_EQ(listing.text, c.text);
        EXPECT_EQ(listing.error, c.error);
        EXPECT_FALSE(fs::exists("missing.bin")) << "a look creates nothing";
    }
}

}  // namespace

}  // namespace kavelmir
