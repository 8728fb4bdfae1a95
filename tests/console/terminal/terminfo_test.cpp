// What the terminal database says about a terminal type, as the frame
// encoder gets it, and the types the game cannot play on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "console/terminal/terminfo.hpp"

namespace kavelmir {

namespace {

TEST(Terminfo, ReadsWhatEachTerminalTypeCanDo) {
    struct Case {
        const char* term;
        TerminalCapabilities caps;
    };
    const Case cases[] = {
        {"xterm-256color", {true, 256, true, true, true, Palette::terminal}},
        {"screen", {false, 8, false, false, true, Palette::terminal}},
        {"linux", {true, 8, true, false, true, Palette::terminal}},
        {"vt100", {false, 8, false, false, false, Palette::terminal}},  // no colours named, no cursor switch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const TerminalType type = terminfoDescribe(c.term);
        EXPECT_EQ(type.problem, "");
        EXPECT_EQ(type.capabilities.backColourErase, c.caps.backColourErase);
        EXPECT_EQ(type.capabilities.colours, c.caps.colours);
        EXPECT_EQ(type.capabilities.eraseCharacters, c.caps.eraseCharacters);
        EXPECT_EQ(type.capabilities.repeatCharacter, c.caps.repeatCharacter);
        EXPECT_EQ(type.capabilities.cursorVisibility, c.caps.cursorVisibility);
    }
}

// A new terminal on an older system: played in the conservative dialect,
// without a word.
TEST(Terminfo, TypeTheDatabaseLacksPlaysLikeAnOlderXterm) {
    const TerminalType type = terminfoDescribe("kavelmir-test-no-such-terminal");
    EXPECT_EQ(type.problem, "");
    EXPECT_EQ(type.capabilities, kConservativeCapabilities);
    EXPECT_FALSE(kConservativeCapabilities.backColourErase);
    EXPECT_EQ(kConservativeCapabilities.colours, 16);
}

constexpr const char* kEscapingName = "kavelmir-\x1b[7m-nocup";

// A type of our own that cannot place the cursor, compiled into a private
// database.
class PrivateTerminfo : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() / ("kavelmir-terminfo-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory_);
        const std::filesystem::path source = directory_ / "nocup.src";
        // The second name holds an escape sequence, as a hostile TERM would.
        std::ofstream(source) << "kavelmir-nocup|a terminal that cannot place the cursor,\n\tcols#80, lines#25, bce,\n"
                              << kEscapingName
                              << "|the same with an escape sequence in its name,\n\tuse=kavelmir-nocup,\n";
        const std::string compile = "tic -o '" + directory_.string() + "' '" + source.string() + "' 2>/dev/null";
        if (std::system(compile.c_str()) != 0) {
            GTEST_SKIP() << "tic (ncurses-bin) cannot compile a terminal description here";
        }
        setenv("TERMINFO", directory_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TERMINFO");
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

private:
    std::filesystem::path directory_;
};

// No name, "dumb", or a type without cursor addressing: one line that names
// the problem and says what to set.
TEST_F(PrivateTerminfo, TypesThatCannotPlaceTheCursorAreProblemsOfOneLine) {
    struct Case {
        const char* name;
        const char* term;
        const char* names;  // the problem names this
    };
    for (const Case& c :
         {Case{"not set", nullptr, "TERM is not set"}, Case{"empty", "", "TERM is empty"},
          Case{"dumb", "dumb", "TERM=dumb cannot place the cursor"},
          Case{"no cursor addressing", "kavelmir-nocup", "TERM=kavelmir-nocup cannot place the cursor"},
          Case{"an escape in the name", kEscapingName, "TERM=kavelmir-\\x1b[7m-nocup cannot place the cursor"}}) {
        SCOPED_TRACE(c.name);
        const std::string problem = terminfoDescribe(c.term).problem;
        EXPECT_NE(problem.find(c.names), std::string::npos) << problem;
        EXPECT_NE(problem.find("set TERM to"), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\x1b'), std::string::npos) << "the name reaches the terminal unescaped";
    }
    // The private database still knows the types of the system's.
    EXPECT_EQ(terminfoDescribe("xterm-256color").problem, "");
}

}  // namespace

}  // namespace kavelmir
