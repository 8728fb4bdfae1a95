// The end of a game on screen: the name question and the table.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "support/score_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Runs the end of a game through finishGame and reads back the screen it leaves. Each test sets
// the ended game, queues the keys for the name question, and only then calls finishGame, because
// running out of keys throws. A result that earns a place asks for a name and joins the table,
// while one that doesn't is shown on a separate YOU row without a question. Rows and columns count
// from 1, but offsets into a screenRow string count from 0, so offset 49 is column 50. Tests that
// need earlier entries put them in run.highScores themselves.
class HighScoreScreen : public ScoreDirTest {
protected:
    void SetUp() override {
        ScoreDirTest::SetUp();
        loadHighScores(run);  // starts without a file: an empty table
    }
};

TEST_F(HighScoreScreen, TheNameIsAskedInQuestionColoursAndTypedInBlue) {
    game = endedGame(3000, 500, 1000);
    // No Enter follows the two letters, so the next read throws and the screen is left as it was
    // in the middle of the question. The net worth is 3000 + 500 - 1000 = 2500.
    keys({"Z", "e"});
    EXPECT_THROW(finishGame(run), scripted::KeysExhausted);  // still typing
    EXPECT_EQ(game.cash, 2500);                              // the net worth replaces the cash
    EXPECT_EQ(screenRow(19), paddedRow(" Congratulations!  You made the High Scores list!"));
    EXPECT_EQ(screenCell(19, 2).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenRow(20), paddedRow(" Please enter your name: Ze"));
    EXPECT_EQ(screenCell(20, 2).attr, Attribute::make(5, 7, false));
    // The question fills columns 1 to 25, so Z and e stand at 26 and 27 and the cursor waits at
    // 28.
    EXPECT_EQ(screenCell(20, 26).attr, Attribute::make(1, 7, false));
    EXPECT_EQ(screenCell(20, 27).attr, Attribute::make(1, 7, false));
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 20);
    EXPECT_EQ(cursorColumn(), 28);
    EXPECT_NE(screenRow(3).find("Home"), std::string::npos);  // on the panel of the final state
}

TEST_F(HighScoreScreen, TheNewEntryStandsOutInTheTable) {
    game = endedGame(3000, 500, 1000);
    // The blanks typed before the name must be gone from the row, or Zed would not start at column
    // 50.
    keys(typed("  Zed  "));
    finishGame(run);
    EXPECT_FALSE(screenFrame().cursorVisible);
    EXPECT_EQ(screenRow(1), paddedRow("H I G H   S C O R E S", 29));
    EXPECT_EQ(rowColours(screenFrame(), 1), colourRuns({{"e1", 80}}));
    EXPECT_EQ(screenRow(2), paddedRow(""));
    EXPECT_EQ(screenRow(4), tableRow("         $2,500", "12-05-1996", "Zed"));
    // The bright run covers columns 5 to 52 and so ends with the last letter of Zed. The margins
    // keep the table's ordinary colours.
    EXPECT_EQ(rowColours(screenFrame(), 4), colourRuns({{"e1", 4}, {"f1", 48}, {"e1", 28}}));
    for (int row = 5; row <= 25; ++row) {
        EXPECT_EQ(screenRow(row), paddedRow("")) << row;
    }

    // At the end of the next game it is shown like all others.
    game = endedGame(9000, 0, 0);
    keys(typed("Amy"));
    finishGame(run);
    EXPECT_EQ(screenRow(4), tableRow("         $9,000", "12-05-1996", "Amy"));
    EXPECT_EQ(screenRow(5), tableRow("         $2,500", "12-05-1996", "Zed"));
    // 9,000 beats 2,500, so Amy takes the first row and the highlight with it. Columns 5 and 52 of
    // the second row are the two ends of Zed's earlier highlight, now back to the normal colour.
    EXPECT_EQ(screenCell(4, 5).attr, Attribute::make(15, 1, false));
    EXPECT_EQ(screenCell(5, 5).attr, Attribute::make(7, 1, false));
    EXPECT_EQ(screenCell(5, 52).attr, Attribute::make(7, 1, false));
}

TEST_F(HighScoreScreen, AResultWithoutAPlaceFollowsTheFullTable) {
    run.highScores = fullTable();
    // 2000 - 20878 gives -18878, below the 20th score of 22,000. No keys are queued, so a name
    // question would make this test fail with KeysExhausted.
    game = endedGame(2000, 0, 20878, -1);  // killed, deep in debt
    finishGame(run);
    // The rows of a full table, as in the reference screen high_scores_full_a.
    EXPECT_EQ(screenRow(4), tableRow("       $250,000", "12-01-1995", "Rider number 1"));
    EXPECT_EQ(screenRow(7), tableRow("       $214,000", "12-04-1995", "Rider number 4", true));
    EXPECT_EQ(screenRow(23), tableRow("        $22,000", "12-20-1995", "Rider number 20", true));
    EXPECT_EQ(rowColours(screenFrame(), 7), colourRuns({{"e1", 4}, {"71", 73}, {"e1", 3}}));
    EXPECT_EQ(screenRow(24), paddedRow("           -$18,878" + std::string(30, ' ') + "*** YOU ***         (R.I.P.)"));
    // The player's own row is bright from column 1, unlike the table's entries, whose run starts
    // at column 5. It comes right after the 20 entries on rows 4 to 23.
    EXPECT_EQ(rowColours(screenFrame(), 24), colourRuns({{"f1", 77}, {"e1", 3}}));
    EXPECT_EQ(game.cash, -18878);
}

TEST_F(HighScoreScreen, AResultWithoutAPlaceInAnEmptyTableStandsOnRowTwo) {
    // Neither 0 nor -1500 beats an empty entry's 0, so the table stays empty and the second round
    // needs no reset.
    for (const auto& [cash, health] : std::vector<std::pair<std::int32_t, std::int16_t>>{{0, 100}, {-1500, 0}}) {
        game = endedGame(cash, 0, 0, health);
        finishGame(run);
        std::string expected = "    " + formatted("$$#,###,###,###", cash) + std::string(30, ' ') + "*** YOU ***";
        if (health <= 0) {
            // The text so far has 4 + 15 + 30 + 11 = 60 characters. Replacing at offset 69 would
            // throw std::out_of_range, so the row must be padded first.
            expected = paddedRow(expected);
            expected.replace(69, 8, "(R.I.P.)");
        }
        EXPECT_EQ(screenRow(2), paddedRow(expected)) << cash;
        EXPECT_EQ(screenRow(3), paddedRow("")) << cash;
        EXPECT_EQ(screenCell(2, 5).attr, Attribute::make(15, 1, false));
    }
    // The expected rows above use formatted() too, so this checks the last round's amount against
    // a text written out by hand.
    EXPECT_NE(screenRow(2).find("-$1,500"), std::string::npos);
}

TEST_F(HighScoreScreen, TheDeathMarkGoesToTheNextRowAfterALongName) {
    struct Case {
        std::size_t nameLength;
        int markRow;
    };
    // A name starts at column 50 and the mark at column 70. Twenty letters end at 69 and leave
    // room for it, while the 21st would cover its first character, so the mark moves to row 5.
    for (const Case c : {Case{1, 4}, Case{20, 4}, Case{21, 5}, Case{30, 5}}) {
        // The previous round left its entry in memory and in the file, so both are emptied to give
        // the new name the first place again.
        run.highScores = {};
        writeFileBytes(kHighScoreFileName, {});
        const std::string name(c.nameLength, 'n');
        game = endedGame(100, 0, 0, 0);
        keys(typed(name));
        finishGame(run);
        EXPECT_EQ(screenRow(c.markRow).substr(69, 8), "(R.I.P.)") << c.nameLength;
        EXPECT_EQ(screenRow(4).substr(49, c.nameLength), name);
        EXPECT_EQ(screenRow(c.markRow == 4 ? 5 : 4).find("(R.I.P.)"), std::string::npos) << c.nameLength;
        // A death is stored as -1, not 1.
        EXPECT_EQ(run.highScores[0].dead, -1);
    }
}

TEST_F(HighScoreScreen, EntriesScoringZeroOrBelowAreNotShownButStillMoveDown) {
    HighScoreTable table = fullTable();
    table[2].score = 0;
    table[5].score = -40;
    table[19].score = INT32_MIN;
    run.highScores = table;
    game = endedGame(950, 0, 0);
    keys(typed(""));  // Enter: the anonymous name
    finishGame(run);

    // 950 goes above the first entry that scores less, the 0 at place 3.
    HighScoreTable expected = table;
    // Places 3 to 19 move to 4 to 20, over the old 20th. The ranges overlap, so the copy has to
    // run from the back, or entries would be overwritten before they were moved.
    std::move_backward(expected.begin() + 2, expected.end() - 1, expected.end());
    expected[2] = scoreEntry(kTestAnonymous, 950, "12-05-1996");
    EXPECT_EQ(run.highScores, expected);
    // A hidden entry keeps its row, left blank, and the rows below do not close up. Place plus 3
    // gives the row here: rider 7 is now 8th and stands on row 11.
    EXPECT_EQ(screenRow(6), tableRow("           $950", "12-05-1996", std::string(kTestAnonymous)));
    EXPECT_EQ(screenRow(7), paddedRow(""));   // the 0, now 4th
    EXPECT_EQ(screenRow(10), paddedRow(""));  // the -40, now 7th
    EXPECT_EQ(screenRow(11), tableRow("       $178,000", "12-07-1995", "Rider number 7"));
    EXPECT_EQ(screenRow(23), tableRow("        $34,000", "12-19-1995", "Rider number 19"));
    EXPECT_EQ(screenRow(24), paddedRow(""));  // the lowest possible score went out
}

TEST_F(HighScoreScreen, NamesFromTheFileAreShownByteForByte) {
    // Someone else wrote the file: control codes, high codes and zero bytes
    // go to the screen as the glyphs they are and do not move anything.
    HighScoreTable table;
    table[0] = scoreEntry("", 5000);
    // The zero byte is appended by count, because adding a literal would stop at it. Escape
    // followed by [2J clears an ANSI terminal, but here it must appear as four ordinary cells.
    const std::string odd = std::string("\x01\xFF\n\r\x1B[2J", 8) + std::string(1, '\0') + "\xDBz";
    std::copy(odd.begin(), odd.end(), table[0].name.begin());
    table[1] = scoreEntry(std::string(30, '\x07'), 4000, "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11", true);
    run.highScores = table;
    // 10 is below both entries but above an empty one, so it takes place 3 and row 6, the same row
    // the second entry's mark is pushed to. Both must be readable there.
    game = endedGame(10, 0, 0);
    keys(typed("x"));
    finishGame(run);
    for (std::size_t i = 0; i < odd.size(); ++i) {
        EXPECT_EQ(screenCell(4, 50 + static_cast<int>(i)).ch, static_cast<std::uint8_t>(odd[i])) << i;
    }
    // The name's unused tail shows as blanks.
    EXPECT_EQ(screenCell(4, 50 + static_cast<int>(odd.size())).ch, ' ');
    for (int column = 50; column <= 79; ++column) {
        EXPECT_EQ(screenCell(5, column).ch, 7) << column;
    }
    EXPECT_EQ(screenCell(5, 30).ch, 8);
    EXPECT_EQ(screenCell(5, 39).ch, 0x11);
    EXPECT_EQ(screenRow(6).substr(69, 8), "(R.I.P.)");             // the 30-character name pushed the mark down
    EXPECT_EQ(screenRow(6).substr(0, 19), "                $10");  // then the new entry, in its place
}

TEST_F(HighScoreScreen, TheNetWorthSaturatesAt32Bits) {
    struct Case {
        std::int32_t cash, bank, debt, netWorth;
    };
    // Only the final sum is clamped. In the third case INT32_MAX + 1 - 1 must give INT32_MAX,
    // whereas clamping after the addition would lose one. The last case, -5 + 3 - 2 = -4, stays in
    // range.
    for (const Case c : {Case{INT32_MAX, INT32_MAX, 0, INT32_MAX}, Case{INT32_MIN, 0, INT32_MAX, INT32_MIN},
                         Case{INT32_MAX, 1, 1, INT32_MAX}, Case{-5, 3, 2, -4}}) {
        run.highScores = {};
        writeFileBytes(kHighScoreFileName, {});
        game = endedGame(c.cash, c.bank, c.debt);
        // With an empty table only a positive result asks for a name. Keys queued for the other
        // cases would be left unread.
        if (c.netWorth > 0) {
            keys(typed("Max"));
        }
        finishGame(run);
        EXPECT_EQ(game.cash, c.netWorth) << c.cash << " " << c.bank << " " << c.debt;
        // A positive result is the table's first entry on row 4, any other stands on row 2 as the
        // player's own line. Both put the amount in columns 5 to 19.
        if (c.netWorth > 0) {
            EXPECT_EQ(run.highScores[0].score, c.netWorth);
            EXPECT_EQ(screenRow(4).substr(4, 15), formatted("$$#,###,###,###", c.netWorth));
        } else {
            EXPECT_EQ(screenRow(2).substr(4, 15), formatted("$$#,###,###,###", c.netWorth));
        }
    }
}

}  // namespace

}  // namespace kavelmir
