/*
 * Runs the whole command line inside the test process: keys come from the scripted device, typed
 * text through a pipe put in place of standard input, and both output streams are captured. The
 * original input is put back before the result is returned. The key helper plays a game on a seed
 * beforehand, so that its keys can be handed to such a run, while the directory class points the
 * data home at the current directory for as long as it lives.
 */
#include "world_run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "apps/program.hpp"
#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace fs = std::filesystem;

namespace {

constexpr ProgramInfo kProgram{"kavelmir", "A game for the test."};
constexpr std::uint32_t kStartState = 0x050000;  // the random source as a program starts

}  // namespace

ProgramRun runKavelmir(std::vector<std::string> arguments, const std::string& typed,
                       const std::vector<std::string>& keys) {
    arguments.insert(arguments.begin(), std::string(kProgram.name));
    // These pointers lead into the strings of `arguments`, so the vector must not change once they
    // are taken.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    scripted::reset();
    scripted::pushKeys(keys);
    // Standard input is a pipe holding what the player types, then its end.
    const int savedInput = ::dup(STDIN_FILENO);
    int input[2] = {-1, -1};
    EXPECT_EQ(::pipe(input), 0);
    // All of the text is written before anything reads it, so it has to fit in the pipe's buffer,
    // or this call would block.
    EXPECT_EQ(::write(input[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(input[1]);
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    ProgramRun run;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    try {
        run.status = runCommandLine(kProgram, kKavelmirTheme, static_cast<int>(argv.size() - 1), argv.data());
    } catch (const scripted::KeysExhausted&) {
        // The assignment to the status never took place, so it keeps its -1.
        closeConsole();
    }
    run.errors = ::testing::internal::GetCapturedStderr();
    run.output = ::testing::internal::GetCapturedStdout();
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    return run;
}

std::vector<std::string> wholeGameKeys(std::string_view seed) {
    const ScratchDirectory directory;
    RandomSource random;
    setRandomState(random, kStartState);
    // The seed must be one that parses, as the result is dereferenced unchecked.
    seedRandom(random, seedValue(*parseSeed(seed)));
    return playWholeGame(kKavelmirTheme, random.state).keys;
}

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool onlyText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Compared unsigned, so bytes from 0x80 up pass; a tab or carriage return does not.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7F;
    });
}

// Counts line ends, so "a\nb" gives 1.
int lineCount(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

WorldDirectory::WorldDirectory() {
    if (directory_.ready()) {
        ::setenv("XDG_DATA_HOME", fs::current_path().c_str(), 1);
    }
}

WorldDirectory::~WorldDirectory() { ::unsetenv("XDG_DATA_HOME"); }

fs::path WorldDirectory::data() { return fs::current_path() / "kavelmir"; }

fs::path WorldDirectory::keyFile(std::string_view url) {
    return data() / ("world-127.0.0.1-" + std::string(url.substr(url.rfind(':') + 1)) + ".key");
}

}  // namespace kavelmir
