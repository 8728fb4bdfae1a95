#include "apps/program.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/program_output.hpp"
#include "apps/world_program.hpp"
#include "console/console.hpp"
#include "console/device.hpp"
#include "console/key_tape.hpp"
#include "engine/high_scores.hpp"
#include "engine/main_loop.hpp"
#include "engine/recording/recording.hpp"
#include "engine/recording/recording_writer.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/run_context.hpp"
#include "verify/verify_run.hpp"

namespace kavelmir {

namespace {

constexpr int kUsageStatus = 2;

// --verify: the recording's games as JSON Lines on standard output, and
// status 0 only when the whole recording played and every check agreed.
int verifyFile(const ProgramInfo& program, const Theme& theme, const std::string& path) {
    RecordingText read = readRecordingText(path);
    if (!read.text) {
        writeError(program, read.error);
        return 1;
    }
    const Verification verified =
        verifyRecordingOf(std::move(*read.text), shownRecordingPath(path), program.name, theme);
    std::string lines;
    for (const VerifiedGame& game : verified.games) {
        lines += verifiedGameJson(game) + "\n";
    }
    const int written = writeAnswer(program, lines);
    if (!verified.ok) {
        writeError(program, verified.error);
        return 1;
    }
    return written;
}

// The table as text; a wait for another program that holds the file is
// explained on standard error, since standard output is the table.
int printHighScores(const ProgramInfo& program, const std::string& scoreFile) {
    HighScoreListing listing = listHighScores(scoreFile, LockWait::briefly);
    if (listing.heldByAnother) {
        writeError(program, "waiting for " + *listing.heldByAnother + ", which another program is using...");
        listing = listHighScores(scoreFile, LockWait::untilFree);
    }
    if (listing.error) {
        writeError(program, *listing.error);
        return 1;
    }
    return writeAnswer(program, listing.text);
}

// The game itself. What a run depends on besides the keys is read from the
// clock twice: the time of day seeds the random source, and the date goes
// on a high score. A recorded run fixes both for the whole run and writes
// them at the head of its recording, and a replay fixes them as recorded, so
// the same keys give the same game. A recording that cannot be read, or a
// file that cannot be made for one, ends the program before the game starts;
// a recording that cannot be written on the way is told once the game is
// over, and the status is 1.
int play(const ProgramInfo& program, const Theme& theme, const ProgramOptions& options, const RunSettings& settings) {
    const device::LocalTime now = device::localTime();
    std::optional<Seed> seed = options.seed;
    if (options.daily) {
        seed = dailySeed(now.year, now.month, now.day);
    }
    RunContext run(theme, settings.scoreFile);
    if (options.replayFile) {
        ParsedRecording parsed = readRecordingFile(*options.replayFile, program.name);
        if (!parsed.recording) {
            writeError(program, parsed.error);
            return 1;
        }
        seed = parsed.recording->header.seed;
        run.date = parsed.recording->header.date;
        TapeReplay replay = replayOf(std::move(*parsed.recording), shownRecordingPath(*options.replayFile));
        replay.speed = options.replaySpeed.value_or(1);
        run.tape.play(std::move(replay));
    } else if (options.recordFile) {
        if (!seed) {
            seed = seedAt(now.hour, now.minute, now.second, now.hundredths);
        }
        run.date = today();
        RecordingHeader header;
        header.program = program.name;
        header.version = programVersion();
        header.seed = *seed;
        header.date = run.date;
        MadeRecording made = createRecordingFile(*options.recordFile, header);
        if (made.error) {
            writeError(program, *made.error);
            return 1;
        }
        run.tape.record(std::move(made.output));
    }
    int status = runProgram(run, settings.device, settings.randomState, seed);
    if (run.tape.keysRecorded() == 0) {
        run.tape.output().discard();
    }
    if (const std::optional<std::string>& failure = run.tape.recordingFailure()) {
        writeError(program, *failure);
        status = 1;
    }
    return status;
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
    if (options.worldUrl && options.action != ProgramAction::help && options.action != ProgramAction::version) {
        return runWorld(program, options,
                        [&](const ProgramOptions& world) { return play(program, theme, world, settings); });
    }
    switch (options.action) {
    case ProgramAction::help: return writeAnswer(program, usageText(program));
    case ProgramAction::version: return writeAnswer(program, versionText(program));
    case ProgramAction::scores: return printHighScores(program, settings.scoreFile);
    case ProgramAction::verify: return verifyFile(program, theme, *options.verifyFile);
    case ProgramAction::play: break;
    }
    return play(program, theme, options, settings);
}

}  // namespace kavelmir
