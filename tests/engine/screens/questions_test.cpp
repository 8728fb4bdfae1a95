// The look of the game's questions and pauses, driven key by key.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/screens/questions.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// The length is given because the text starts with a zero byte. Built from the bare literal, the
// string would end there and be empty.
const std::string kUp("\0H", 2);
const std::string kF1("\0;", 2);

class Questions : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        setColor(1, 7);
        clearScreen();
    }
};

// Enter, Esc, an empty key, two extended keys and a letter outside the set come first, and only
// the last key answers. The empty queue shows that the refused keys were consumed, not left for
// the next question.
TEST_F(Questions, AskKeyUpperCasesAndIgnoresKeysOutsideTheSet) {
    locate(19, 10);
    keys({"\r", "\x1b", "", kUp, kF1, "x", "y"});
    EXPECT_EQ(askKey("YN"), Key::character('Y'));
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_FALSE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), 10);  // nothing echoed
    EXPECT_EQ(screenRow(19), std::string(80, ' '));
}

// No key is queued, so the wait itself ends the call with KeysExhausted and leaves the screen as
// it stood while waiting.
TEST_F(Questions, AskKeyShowsTheCursorWhileItWaits) {
    try {
        (void)askKey("RF");
    } catch (const scripted::KeysExhausted&) {
    }
    // The cursor has to be on in the working screen and also in the frame last shown, which is
    // what a player sees.
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_TRUE(scripted::lastShownFrame().cursorVisible);
}

// None of the three keys is the space bar, so the pause never returns and its prompt can be
// examined while it still stands.
TEST_F(Questions, PressSpaceIgnoresEnterAndPutsEverythingBack) {
    locate(21, 7);
    setColor(1, 7);
    keys({"\r", "a", kUp});
    try {
        pressSpaceToContinue();
    } catch (const scripted::KeysExhausted&) {
    }
    EXPECT_EQ(screenRow(25), paddedRow("Press SPACE to continue", 29));
    EXPECT_EQ(screenCell(25, 29).attr, Attribute::make(5, 7, false));
}

// The prompt's 23 characters fill columns 29 to 51. Blank text alone would not show that its
// colours are gone too, so each cell's attribute is checked.
TEST_F(Questions, PressSpaceBlanksItsPromptAfterTheSpaceBar) {
    locate(21, 7);
    keys({"\r", " "});
    pressSpaceToContinue();
    EXPECT_EQ(screenRow(25), std::string(80, ' '));
    for (int column = 29; column <= 51; ++column) {
        EXPECT_EQ(screenCell(25, column).attr, Attribute::make(0, 7, false));
    }
    EXPECT_EQ(cursorRow(), 21);
    EXPECT_EQ(cursorColumn(), 7);
}

// Six characters from column 75 end exactly in column 80, so the cursor has yet to move on. The
// pause must bring it back to the start of row 21, not to row 20.
TEST_F(Questions, PressSpaceReturnsToTheRowAfterAPendingWrap) {
    locate(20, 75);
    printText("123456");
    ASSERT_TRUE(cursorWrapPending());
    keys({" "});
    pressSpaceToContinue();
    EXPECT_EQ(cursorRow(), 21);
    EXPECT_EQ(cursorColumn(), 1);
}

// The pause may take just its own key: a buffer flushed there would lose the "n" meant for the
// question.
TEST_F(Questions, TypedAheadKeysAreReadInOrder) {
    keys({" ", "n"});
    pressSpaceToContinue();
    EXPECT_EQ(askKey("YN"), Key::character('N'));
}

// The question is 26 characters long, so the message begins in column 27, right behind it. Colour
// 31 is 15 plus 16 for blinking, hence the bright, blinking attribute there.
TEST_F(Questions, TimedMessageWaitsASecondAndReturnsToColumnOne) {
    locate(22, 1);
    printText(" Will you R>un or F>ight? ");
    setColor(31, 7);
    const std::uint32_t start = scripted::ticks();
    showTimedMessage(" You're firing on them!");
    EXPECT_EQ(scripted::ticks(), start + 18);
    EXPECT_EQ(screenCell(22, 27).attr, Attribute::make(15, 7, true));
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 1);
    // Back in column one, the final line covers both the question and the message, and it appears
    // in plain 0 on 7 although 31 was set before.
    printLine(" You're firing on them!  You killed one!");
    EXPECT_EQ(screenRow(22).substr(0, 40), " You're firing on them!  You killed one!");
    EXPECT_EQ(screenCell(22, 2).attr, Attribute::make(0, 7, false));
}

}  // namespace

}  // namespace kavelmir
