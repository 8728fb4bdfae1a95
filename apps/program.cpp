#include "apps/program.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/high_scores.hpp"
#include "engine/main_loop.hpp"

namespace kavelmir {

namespace {

constexpr int kUsageStatus = 2;

void writeError(const ProgramInfo& program, std::string_view message, bool withUsageHint = false) {
    const std::string line = errorLine(program, message, withUsageHint);
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

// Writes an answer to standard output; a failure to write it (a full disk, a
// closed output) is an error like any other, not a silent success.
int answer(const ProgramInfo& program, const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (!written || std::fflush(stdout) != 0) {
        const int error = errno;
        writeError(program, std::string("write error") + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
        return 1;
    }
    return 0;
}

int printHighScores(const ProgramInfo& program, const std::string& scoreFile) {
    const HighScoreListing listing = listHighScores(scoreFile);
    if (listing.error) {
        writeError(program, *listing.error);
        return 1;
    }
    return answer(program, listing.text);
}

}  // namespace

int runCommandLine(const ProgramInfo& program, const Theme& theme, int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.options) {
        writeError(program, parsed.error, true);
        return kUsageStatus;
    }
    const ProgramOptions& options = *parsed.options;
    RunSettings settings;
    if (options.scoreFile) {
        settings.scoreFile = *options.scoreFile;
    }
    if (options.palette) {
        settings.device.palette = *options.palette;
    }
    switch (options.action) {
    case ProgramAction::help: return answer(program, usageText(program));
    case ProgramAction::version: return answer(program, versionText(program));
    case ProgramAction::scores: return printHighScores(program, settings.scoreFile);
    case ProgramAction::play: break;
    }
    return runProgram(theme, settings);
}

}  // namespace kavelmir
