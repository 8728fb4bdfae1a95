// The game's ways of waiting for the player, driven key by key.

#include <gtest/gtest.h>

#include <string>

#include "console/prompts.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

const std::string kUp("\0H", 2);
const std::string kF1("\0;", 2);
constexpr std::string_view kAnonymous = "Nobody At All";

class Prompts : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        setColor(1, 7);
        clearScreen();
    }
};

TEST_F(Prompts, AskKeyUpperCasesAndIgnoresKeysOutsideTheSet) {
    locate(19, 10);
    keys({"\r", "\x1b", "", kUp, kF1, "x", "y"});
    EXPECT_EQ(askKey("YN"), Key::character('Y'));
    EXPECT_EQ(scripted::keysLeft(), 0U);
    EXPECT_FALSE(screenFrame().cursorVisible);
    EXPECT_EQ(cursorRow(), 19);
    EXPECT_EQ(cursorColumn(), 10);  // nothing echoed
    EXPECT_EQ(screenRow(19), std::string(80, ' '));
}

TEST_F(Prompts, AskKeyShowsTheCursorWhileItWaits) {
    try {
        (void)askKey("RF");
    } catch (const scripted::KeysExhausted&) {
    }
    EXPECT_TRUE(screenFrame().cursorVisible);
    EXPECT_TRUE(scripted::lastShownFrame().cursorVisible);
}

TEST_F(Prompts, PressSpaceIgnoresEnterAndPutsEverythingBack) {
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

TEST_F(Prompts, PressSpaceBlanksItsPromptAfterTheSpaceBar) {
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

TEST_F(Prompts, PressSpaceReturnsToTheRowAfterAPendingWrap) {
    locate(20, 75);
    printText("123456");
    ASSERT_TRUE(cursorWrapPending());
    keys({" "});
    pressSpaceToContinue();
    EXPECT_EQ(cursorRow(), 21);
    EXPECT_EQ(cursorColumn(), 1);
}

struct AmountCase {
    const char* name;
    std::vector<std::string> keys;
    std::int32_t result;
    std::string shown;  // the field as left on screen
};

TEST_F(Prompts, ReadAmount) {
    const AmountCase cases[] = {
        {"backspace", {"1", "2", "3", "\b", "4", "\r"}, 124, "124"},
        {"ten digits keep nine", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "\r"}, 123456789, "123456789"},
        {"enter at once", {"\r"}, 0, ""},
        {"esc keeps the digits shown", {"5", "0", "0", "\x1b"}, 0, "500"},
        {"letters and minus ignored", {"-", "a", "4", kUp, "2", "\r"}, 42, "42"},
        {"leading zeros", {"0", "0", "0", "0", "0", "0", "0", "0", "7", "\r"}, 7, "000000007"},
        {"backspace on empty", {"\b", "\b", "9", "\r"}, 9, "9"},
    };
    for (const auto& c : cases) {
        clearScreen();
        locate(25, 43);
        keys(c.keys);
        EXPECT_EQ(readAmount(), c.result) << c.name;
        EXPECT_EQ(screenRow(25).substr(42, 11), c.shown + std::string(11 - c.shown.size(), ' ')) << c.name;
        EXPECT_EQ(cursorColumn(), 43 + static_cast<int>(c.shown.size())) << c.name;
        EXPECT_EQ(scripted::keysLeft(), 0U) << c.name;
    }
}

TEST_F(Prompts, ReadAmountRepaintsInTheCallersColours) {
    locate(21, 18);
    setColor(0, 7);
    keys({"7", "\r"});
    (void)readAmount();
    EXPECT_EQ(screenCell(21, 18).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(21, 28).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(21, 29).attr, Attribute::make(1, 7, false));
}

TEST_F(Prompts, ReadName) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::string result;
    } cases[] = {
        {"enter at once", {"\r"}, "Nobody At All"},
        {"blanks only", {" ", " ", " ", "\r"}, "Nobody At All"},
        {"esc after typing", {"B", "o", "b", "\x1b"}, "Nobody At All"},
        {"trimmed both ends", {" ", " ", "A", "b", " ", " ", "\r"}, "Ab"},
        {"high and control characters ignored", {"\x7f", "\xe9", "\t", "Z", "\r"}, "Z"},
        {"backspace", {"A", "x", "\b", "l", "\r"}, "Al"},
    };
    for (const auto& c : cases) {
        clearScreen();
        locate(20, 26);
        keys(c.keys);
        EXPECT_EQ(readName(kAnonymous), c.result) << c.name;
    }
}

TEST_F(Prompts, ReadNameKeepsThirtyCharacters) {
    locate(20, 26);
    std::vector<std::string> typed;
    for (int i = 0; i < 31; ++i) {
        typed.emplace_back(1, static_cast<char>('a' + i % 26));
    }
    typed.emplace_back("\r");
    keys(typed);
    const std::string name = readName(kAnonymous);
    EXPECT_EQ(name.size(), 30U);
    EXPECT_EQ(name.back(), 'd');
    EXPECT_EQ(screenRow(20).substr(25, 31), name + " ");
}

TEST_F(Prompts, TypedAheadKeysAreReadInOrder) {
    keys({" ", "n"});
    pressSpaceToContinue();
    EXPECT_EQ(askKey("YN"), Key::character('N'));
}

TEST_F(Prompts, TimedMessageWaitsASecondAndReturnsToColumnOne) {
    locate(22, 1);
    printText(" Will you R>un or F>ight? ");
    setColor(31, 7);
    const std::uint32_t start = scripted::ticks();
    showTimedMessage(" You're firing on them!");
    EXPECT_EQ(scripted::ticks(), start + 18);
    EXPECT_EQ(screenCell(22, 27).attr, Attribute::make(15, 7, true));
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 1);
    printLine(" You're firing on them!  You killed one!");
    EXPECT_EQ(screenRow(22).substr(0, 40), " You're firing on them!  You killed one!");
    EXPECT_EQ(screenCell(22, 2).attr, Attribute::make(0, 7, false));
}

}  // namespace

}  // namespace kavelmir
