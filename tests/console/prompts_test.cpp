// The screen core's waits for the player: typed amounts and names, driven key by
// key.

#include <gtest/gtest.h>

#include <string>

#include "console/prompts.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Plays scripted keys into readAmount() and readName() and checks what they return and, in most
// cases, what they leave on screen. The cursor must be placed before the call, because the field
// starts there. The explicit length of 2 is needed here: the text begins with a zero byte and
// would otherwise be empty.
const std::string kUp("\0H", 2);
constexpr std::string_view kAnonymous = "Nobody At All";

class Prompts : public ConsoleTest {
protected:
    // The colour is set before the clear so that the whole screen starts as 1 on 7, which the
    // repaint test relies on.
    void SetUp() override {
        ConsoleTest::SetUp();
        setColor(1, 7);
        clearScreen();
    }
};

struct AmountCase {
    const char* name;
    std::vector<std::string> keys;
    std::int32_t result;
    std::string shown;  // the field as left on screen
};

TEST_F(Prompts, ReadAmount) {
    // The nine-digit limit counts leading zeros. Esc returns 0 although its digits stay visible,
    // so result and shown are checked separately.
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
        // Eleven columns are compared, so a digit left behind by a backspace would show up.
        EXPECT_EQ(screenRow(25).substr(42, 11), c.shown + std::string(11 - c.shown.size(), ' ')) << c.name;
        EXPECT_EQ(cursorColumn(), 43 + static_cast<int>(c.shown.size())) << c.name;
        EXPECT_EQ(scripted::keysLeft(), 0U) << c.name;
    }
}

// The repaint covers eleven columns, 18 to 28; column 29 must keep the colours from SetUp().
TEST_F(Prompts, ReadAmountRepaintsInTheCallersColours) {
    locate(21, 18);
    setColor(0, 7);
    keys({"7", "\r"});
    (void)readAmount();
    EXPECT_EQ(screenCell(21, 18).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(21, 28).attr, Attribute::make(0, 7, false));
    EXPECT_EQ(screenCell(21, 29).attr, Attribute::make(1, 7, false));
}

// Esc drops what was typed, and a name of blanks counts as none: both give the caller's fallback.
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
    // The thirtieth letter has index 29, and 29 % 26 is 3, hence d; the thirty-first, an e, must
    // be neither kept nor shown.
    EXPECT_EQ(name.back(), 'd');
    EXPECT_EQ(screenRow(20).substr(25, 31), name + " ");
}

}  // namespace

}  // namespace kavelmir
