// The console's cursor, wrap and scroll rules, its colours, clock and keys,
// the showing of the screen before a wait and the stops on a caller's error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

using Console = ConsoleTest;

// Noon is 12 * 3600 = 43200 seconds. The last field of the time is hundredths, so 23:59:59 and 99
// is 86399.99 seconds, written as a quotient to get the same float. The date puts the month first.
TEST_F(Console, TimeOfDayAndDateComeFromTheClock) {
    scripted::setLocalTime({1996, 12, 5, 12, 0, 0, 0});
    EXPECT_EQ(timeOfDay(), 43200.0F);
    EXPECT_EQ(today(), "12-05-1996");
    scripted::setLocalTime({2026, 1, 9, 23, 59, 59, 99});
    EXPECT_EQ(timeOfDay(), 8639999.0F / 100.0F);
    EXPECT_EQ(today(), "01-09-2026");
}

// With no row below the last, the reported cursor stays on row 25 but already gives column 1,
// while the frame's own cursor remains on column 80.
TEST_F(Console, ACharacterInTheLastCellLeavesAWrapPendingWithoutScrolling) {
    setColor(7, 0);
    clearScreen();
    locate(1, 1);
    printText("top");
    locate(25, 80);
    printText("x");
    EXPECT_TRUE(cursorWrapPending());
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(screenFrame().cursorColumn, 80);
    EXPECT_EQ(screenRow(1).substr(0, 3), "top");

    printText("y");  // now the screen scrolls and y starts the new bottom row
    // Offsets in a row's text count from 0, so 79 is column 80.
    EXPECT_EQ(screenRow(24).substr(79), "x");
    EXPECT_EQ(screenRow(25).substr(0, 1), "y");
    EXPECT_EQ(screenRow(1).substr(0, 3), "   ");
    EXPECT_EQ(cursorColumn(), 2);
}

// The 80 characters fill row 3 exactly. The first line end only completes the pending move to row
// 4; the second is an ordinary one and reaches row 5.
TEST_F(Console, ALineEndWhileAWrapIsPendingAdvancesOneRowOnly) {
    clearScreen();
    locate(3, 1);
    printText(std::string(80, '='));
    EXPECT_EQ(cursorRow(), 4);  // reported as the next row, not yet moved
    printLine();
    EXPECT_EQ(cursorRow(), 4);
    EXPECT_EQ(cursorColumn(), 1);
    printLine();
    EXPECT_EQ(cursorRow(), 5);
}

// Row 2 moves up to row 1 and row 25 to row 24. Column 40 lies beyond both printed words, so it
// shows the colours of the fill and not of the text.
TEST_F(Console, ScrollingBringsInABlankRowInTheCurrentColours) {
    setColor(7, 1);
    clearScreen();
    locate(2, 1);
    printText("second");
    setColor(0, 7);
    locate(25, 1);
    printLine("bottom");
    EXPECT_EQ(screenRow(1).substr(0, 6), "second");
    EXPECT_EQ(screenRow(24).substr(0, 6), "bottom");
    EXPECT_EQ(screenCell(25, 40).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(24, 40).attr, Attribute::make(7, 1, false));  // the old row keeps its colours
    EXPECT_EQ(cursorRow(), 25);
}

TEST_F(Console, PrintLineOfNothingOnlyMovesTheCursor) {
    clearScreen();
    locate(7, 33);
    printLine();
    EXPECT_EQ(cursorRow(), 8);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(screenRow(7), std::string(80, ' '));
}

// From column 60, thirty characters would end at column 89, so the whole piece moves down and row
// 19 stays blank.
TEST_F(Console, APieceThatDoesNotFitStartsOnTheNextRow) {
    const std::string thirty(30, 'a');
    clearScreen();
    locate(19, 60);
    printText(thirty);
    EXPECT_EQ(screenRow(20).substr(0, 30), thirty);
    EXPECT_EQ(screenRow(19), std::string(80, ' '));

    locate(19, 51);
    printText(thirty);  // exactly fits: columns 51 to 80
    EXPECT_EQ(screenRow(19).substr(50), thirty);
    EXPECT_TRUE(cursorWrapPending());

    locate(22, 1);
    // 85 is 80 + 5: five characters land on row 23 and the cursor follows them in column 6.
    printText(std::string(85, 'b'));  // longer than a row from column 1: wraps
    EXPECT_EQ(screenRow(22), std::string(80, 'b'));
    EXPECT_EQ(screenRow(23).substr(0, 6), "bbbbb ");
    EXPECT_EQ(cursorColumn(), 6);
}

// The 79 blanks colour columns 1 to 79 and leave column 80 as the clearing left it, since the
// colours are set after it. Unlike text that fills the row, they leave the cursor on the row
// itself.
TEST_F(Console, PrintSpacesHasNoFitTestAndTakesItsCountModulo80) {
    clearScreen();
    setColor(0, 7);
    locate(25, 1);
    printSpaces(79);
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 80);
    EXPECT_EQ(screenCell(25, 79).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(25, 80).attr, Attribute::make(7, 0, false));

    locate(10, 10);
    // 90 modulo 80 is 10, which takes the cursor from column 10 to 20.
    printSpaces(90);  // 10 blanks
    EXPECT_EQ(cursorColumn(), 20);
}

TEST_F(Console, TabToMovesRightOrStartsTheNextRow) {
    const struct {
        int startColumn;
        int target;
        int endRow;
        int endColumn;
    } cases[] = {
        {75, 70, 11, 70},                  // left of the cursor: line end, then 69 blanks
        {29, 29, 10, 29},                  // already there: nothing printed
        {5, 29, 10, 29},  {40, 0, 11, 1},  // below 1 counts as column 1
        {3, 81, 11, 1},                    // taken modulo 80: column 1, left of the cursor
    };
    // Each case starts on row 10, so an end row of 11 means that a line end was made.
    for (const auto& c : cases) {
        clearScreen();
        locate(10, c.startColumn);
        tabTo(c.target);
        EXPECT_EQ(cursorRow(), c.endRow) << c.startColumn << " -> " << c.target;
        EXPECT_EQ(cursorColumn(), c.endColumn) << c.startColumn << " -> " << c.target;
    }
}

// Foreground 31 is 16 + 15: colour 15 with blink. Background 9 loses its 8 and becomes 1, without
// turning blink on.
TEST_F(Console, SetColorFoldsBlinkAndBackground) {
    clearScreen();
    setColor(31, 7);
    printText("!");
    setColor(7, 9);
    printText("?");
    EXPECT_EQ(screenCell(1, 1).attr, Attribute::make(15, 7, true));
    EXPECT_EQ(screenCell(1, 2).attr, Attribute::make(7, 1, false));
}

TEST_F(Console, ClearScreenFillsWithTheCurrentColoursAndHomesTheCursor) {
    locate(12, 40);
    setColor(14, 1);
    clearScreen();
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), 1);
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            // An assertion that ends the test at the first wrong cell, instead of reporting each
            // cell of the screen.
            ASSERT_EQ(screenCell(row, column), (Cell{' ', Attribute::make(14, 1, false)}));
        }
    }
}

// A character in column 80 sets up the pending wrap. Had it survived the move, the row would read
// 5 and not 4.
TEST_F(Console, LocateClearsAPendingWrapAndLocateColumnKeepsTheRow) {
    clearScreen();
    locate(4, 80);
    printText("z");
    ASSERT_TRUE(cursorWrapPending());
    locate(4, 10);
    EXPECT_FALSE(cursorWrapPending());
    locateColumn(1);
    EXPECT_EQ(cursorRow(), 4);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(Console, PollKeyGivesKeysInOrderAndNothingWhenNoneWaits) {
    // Otherwise a poll with no key left would end the script and not return keys::none.
    scripted::setEndWhenKeysRunOut(false);
    EXPECT_EQ(pollKey(), keys::none);
    // The length is given because the up key begins with a zero byte, at which a plain C string
    // would end.
    keys({"a", std::string("\0H", 2), "\r"});
    EXPECT_EQ(pollKey(), Key::character('a'));
    EXPECT_EQ(pollKey(), keys::up);
    EXPECT_EQ(pollKey(), keys::enter);
    EXPECT_EQ(pollKey(), keys::none);
}

// A frame is counted only when the screen has changed since the last showing: the first wait adds
// one, the second none, and the poll after the new character one more, which makes two.
TEST_F(Console, TheScreenIsShownBeforeEveryWait) {
    clearScreen();
    printText("before the wait");
    const int frames = scripted::framesShown();
    waitTicks(1);
    EXPECT_EQ(scripted::framesShown(), frames + 1);
    EXPECT_EQ(rowText(scripted::lastShownFrame(), 1).substr(0, 15), "before the wait");
    waitTicks(2);  // nothing changed: nothing to show again
    EXPECT_EQ(scripted::framesShown(), frames + 1);
    printText("!");
    keys({"k"});
    (void)pollKey();
    EXPECT_EQ(scripted::framesShown(), frames + 2);
}

// The scripted tick counter must have moved by exactly the number asked for, neither one short nor
// one over.
TEST_F(Console, WaitTicksCountsTickChanges) {
    const std::uint32_t start = scripted::ticks();
    waitTicks(18);
    EXPECT_EQ(scripted::ticks(), start + 18);
}

// Each value lies just outside its range: 32 is one above the highest blinking foreground, and row
// 26 and column 0 are off the 25 by 80 screen. A stop closes the console, so it is opened again
// before the next call.
TEST_F(Console, CallerErrorsStopTheProgram) {
    const auto stops = [](auto call) {
        // The fatal stop waits for a key before it throws, so one must be ready.
        keys({"x"});
        try {
            call();
        } catch (const ProgramStop& stop) {
            return stop.status;
        }
        // Reached only when the call did not stop; 0 then fails the comparison with 1.
        return 0;
    };
    EXPECT_EQ(stops([] { setColor(32, 7); }), 1);
    openConsole();
    EXPECT_EQ(stops([] { setColor(0, 16); }), 1);
    openConsole();
    EXPECT_EQ(stops([] { locate(26, 1); }), 1);
    openConsole();
    EXPECT_EQ(stops([] { locate(1, 0); }), 1);
    // Checked before the console is opened again, to show that the stop itself closed it.
    EXPECT_FALSE(scripted::isOpen());
    openConsole();
}

// The console is reopened to give it a prompt of its own. With the cursor left on row 5 behind the
// word, the message starts at column 1 of the next row, and the prompt comes two rows below the
// message.
TEST_F(Console, TheFatalStopShowsItsMessageAndThePromptAndWaitsForAKey) {
    closeConsole();
    openConsole({}, "Press a key to stop");
    clearScreen();
    locate(5, 10);
    printText("game");
    keys({"q"});
    EXPECT_THROW(stopWithError("kavelmir.sco: Permission denied"), ProgramStop);
    EXPECT_EQ(screenRow(6).substr(0, 31), "kavelmir.sco: Permission denied");
    EXPECT_EQ(screenRow(8).substr(0, 20), "Press a key to stop ");
    // Handed to the device as well, which says it again once the screen is
    // gone (on a terminal: on standard error).
    EXPECT_EQ(scripted::stopReason(), "kavelmir.sco: Permission denied");
    // The stop has taken the one key that was queued.
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_FALSE(scripted::isOpen());
    openConsole();
}

}  // namespace

}  // namespace kavelmir
