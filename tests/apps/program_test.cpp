// The command line's road into the game, on the scripted device: the
// settings it reads reach the device and the high-score file it names is the
// one the game opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/program.hpp"
#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "support/scratch_directory.hpp"
#include "support/screen_text.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

constexpr ProgramInfo kProgram{"kavelmir", "A game for the test."};

struct StartCase {
    std::vector<std::string> arguments;
    Palette palette;
    const char* scoreFile;
};

// Runs the command line up to the game's first wait for a key.
void startGame(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), std::string(kProgram.name));
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    try {
        (void)runCommandLine(kProgram, kKavelmirTheme, static_cast<int>(argv.size() - 1), argv.data());
        ADD_FAILURE() << "the program ended before it asked for a key";
    } catch (const scripted::KeysExhausted&) {
    }
}

TEST(CommandLineIntoTheGame, OptionsReachTheDeviceAndTheScoreFile) {
    const std::vector<StartCase> cases = {
        {{}, Palette::terminal, "kavelmir.sco"},
        {{"--palette=vga"}, Palette::vga, "kavelmir.sco"},
        {{"--palette", "vga", "--score-file", "other.sco"}, Palette::vga, "other.sco"},
        {{"--pal=terminal", "--score-file=sub/../mine.sco"}, Palette::terminal, "mine.sco"},
    };
    for (const StartCase& c : cases) {
        const ScratchDirectory directory;
        ASSERT_TRUE(directory.ready());
        std::filesystem::create_directory("sub");
        scripted::reset();
        startGame(c.arguments);
        const bool introShown = screenShows(kKavelmirTheme.text(Slot::intro_title));
        closeConsole();
        EXPECT_EQ(scripted::openedWith().palette, c.palette) << c.scoreFile;
        // The game opens its file before the introduction; a missing one is
        // made, empty, and no other.
        EXPECT_TRUE(std::filesystem::exists(c.scoreFile)) << c.scoreFile;
        EXPECT_EQ(std::filesystem::exists("kavelmir.sco"), std::string(c.scoreFile) == "kavelmir.sco");
        EXPECT_TRUE(introShown) << c.scoreFile;
    }
}

}  // namespace

}  // namespace kavelmir
