// Pictures (every kind of field the game prints, with signs, dollars, commas
// and overflow), number texts and the text operations.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/format.hpp"
#include "support/console_fixture.hpp"
#include "support/screen_text.hpp"

namespace kavelmir {

namespace {

// Compares formatting and text helpers with exact expected strings, since blanks and column
// positions are part of the result. The TEST cases work on returned strings alone. The Printing
// cases run on the ConsoleTest fixture: most of them place the cursor, print and read screen rows
// back, because wrapping depends on where the text starts.
struct PictureCase {
    const char* picture;
    std::int32_t value;
    const char* text;
};

// Commas, dollar signs and the minus all count towards a field's width. $$##,### is eight wide, so
// -99999 fills it as -$99,999, while 1234567 needs ten and comes out whole behind a percent sign.
// In ### the minus uses up a digit's place: -99 fits, -100 does not.
const PictureCase kPictureCases[] = {
    {"$$##,###", 0, "      $0"},
    {"$$##,###", 7, "      $7"},
    {"$$##,###", 1234, "  $1,234"},
    {"$$##,###", 1234567, "%$1,234,567"},
    {"$$##,###", -1500, " -$1,500"},
    {"$$##,###", 100000, "$100,000"},
    {"$$##,###", -99999, "-$99,999"},
    {"$$##,###", 123456789, "%$123,456,789"},
    {"##,###,###,###", 0, "             0"},
    {"##,###,###,###", 7, "             7"},
    {"##,###,###,###", 1234, "         1,234"},
    {"##,###,###,###", -1500, "        -1,500"},
    {"##,###,###,###", 32767, "        32,767"},
    {"##,###,###,###", -32768, "       -32,768"},
    {"$$#,###,###,###", 0, "             $0"},
    {"$$#,###,###,###", 7, "             $7"},
    {"$$#,###,###,###", 1234, "         $1,234"},
    {"$$#,###,###,###", 1234567, "     $1,234,567"},
    {"$$#,###,###,###", -1500, "        -$1,500"},
    {"$$#,###,###,###", 2147483647, " $2,147,483,647"},
    {"$$#,###,###,###", INT32_MIN, "-$2,147,483,648"},
    {"###", 0, "  0"},
    {"###", 7, "  7"},
    {"###", 1234, "%1234"},
    {"###", -5, " -5"},
    {"###", -99, "-99"},
    {"###", -100, "%-100"},
    {"Health           ###", 0, "Health             0"},
    {"Health           ###", 7, "Health             7"},
    {"Health           ###", 1234, "Health           %1234"},
    {"Health           ###", 100, "Health           100"},
    {"Health           ###", -5, "Health            -5"},
    {"Debt $$#,###,###,###", 0, "Debt              $0"},
    {"Debt $$#,###,###,###", 7, "Debt              $7"},
    {"Debt $$#,###,###,###", 1234, "Debt          $1,234"},
    {"Debt $$#,###,###,###", 1234567, "Debt      $1,234,567"},
    {"Debt $$#,###,###,###", -1500, "Debt         -$1,500"},
    {"Debt $$#,###,###,###", 5000, "Debt          $5,000"},
    {"Space ##,###", 0, "Space      0"},
    {"Space ##,###", 7, "Space      7"},
    {"Space ##,###", 1234, "Space  1,234"},
    {"Space ##,###", -1500, "Space -1,500"},
    {"Space ##,###", 32767, "Space 32,767"},
    {"Space ##,###", -32768, "Space %-32,768"},
};

TEST(Pictures, FillTheirFieldsFromTheRightAndMarkAnOverflow) {
    for (const auto& c : kPictureCases) {
        EXPECT_EQ(formatted(c.picture, c.value), c.text) << c.picture << " with " << c.value;
    }
}

using Printing = ConsoleTest;

TEST_F(Printing, FormatUsingPrintsWithoutTheFitTest) {
    clearScreen();
    locate(1, 66);
    formatUsing("Space ##,###", 100);
    EXPECT_EQ(cursorRow(), 1);
    // Twelve characters from column 66 end at column 77, so the cursor rests one further on.
    EXPECT_EQ(cursorColumn(), 78);
    EXPECT_EQ(screenRow(1).substr(65, 12), "Space    100");

    locate(3, 75);  // an overflowing field wraps character by character
    formatUsing("$$##,###", 1234567);
    // Columns 75 to 80 take six of the eleven characters; the other five open row 4.
    EXPECT_EQ(screenRow(3).substr(74), "%$1,23");
    EXPECT_EQ(screenRow(4).substr(0, 6), "4,567 ");
}

// With its blanks the item is four characters and only columns 78 to 80 are free, so it moves
// whole to row 6.
TEST_F(Printing, ANumberItemIsOnePieceForTheFitTest) {
    clearScreen();
    locate(5, 78);
    printText(numberItem(12));
    EXPECT_EQ(screenRow(6).substr(0, 4), " 12 ");
    EXPECT_EQ(screenRow(5).substr(77), "   ");
}

// Each call that must stop has a key queued first, and the console is opened again afterwards.
// Twenty-five places are refused; twenty-four still give 23 blanks and the digit.
TEST_F(Printing, AFieldlessOrTooWidePictureIsACallerError) {
    keys({"x"});
    EXPECT_THROW((void)formatted("no field", 1), ProgramStop);
    openConsole();
    keys({"x"});
    EXPECT_THROW((void)formatted(std::string(25, '#'), 1), ProgramStop);
    EXPECT_EQ(formatted(std::string(24, '#'), 1), std::string(23, ' ') + "1");
    openConsole();
}

// The leading blank of numberText() stands where a minus would go; numberItem() adds a blank after
// the digits too, and plainDigits() has neither.
TEST(NumberTexts, SignOrBlankThenDigits) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {{0, " 0"},        {7, " 7"},          {1234, " 1234"},           {1234567, " 1234567"},
                 {-1500, "-1500"}, {-32768, "-32768"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text);
    }
    EXPECT_EQ(plainDigits(0), "0");
    EXPECT_EQ(plainDigits(1977), "1977");
    EXPECT_EQ(numberItem(3), " 3 ");
}

TEST(NumberTexts, ParseNumberReadsDigitTexts) {
    // An empty text counts as zero rather than as an error.
    EXPECT_EQ(parseNumber(""), 0.0);
    EXPECT_EQ(parseNumber("007"), 7.0);
    EXPECT_EQ(parseNumber("999999999"), 999999999.0);
    EXPECT_EQ(parseNumber("31"), 31.0);
}

// Bytes E9 and C9 differ by 0x20, just as ASCII letter pairs do, so a conversion that changed that
// bit without checking for a letter would fail here.
TEST(TextOperations, CaseChangesTouchAsciiLettersOnly) {
    EXPECT_EQ(upperCased("y 1-n!\xE9z"), "Y 1-N!\xE9Z");
    EXPECT_EQ(lowerCased("Seat 9 \xC9X"), "seat 9 \xC9x");
}

TEST(TextOperations, TrimmingRemovesBlanksOnly) {
    EXPECT_EQ(trimmed("  Ab  "), "Ab");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmedRight("Shocks   "), "Shocks");
    EXPECT_EQ(trimmedLeft("  x "), "x ");
    EXPECT_EQ(trimmed("\tx\t"), "\tx\t");
}

TEST(TextOperations, FixedFieldsPadAndCut) {
    EXPECT_EQ(fixedField("Seat", 9), "Seat     ");
    EXPECT_EQ(fixedField("Hathorn Park", 9), "Hathorn P");
    EXPECT_EQ(fixedField("", 3), "   ");
}

TEST(TextOperations, OccursInGivesThePositionFromOne) {
    EXPECT_EQ(occursIn("B", "JBS"), 2U);
    EXPECT_EQ(occursIn("X", "JBS"), 0U);
    // An empty text is found at position 1, so a nonzero result does not prove that there was
    // anything to look for.
    EXPECT_EQ(occursIn("", "JBS"), 1U);
    EXPECT_EQ(occursIn("BS", "JBS"), 2U);
}

}  // namespace

}  // namespace kavelmir
