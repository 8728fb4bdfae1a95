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

namespace kavelmir {

namespace {

constexpr int kUsageStatus = 2;

int printHighScores(const ProgramInfo& program, const std::string& scoreFile) {
    const HighScoreListing listing = listHighScores(scoreFile);
    if (listing.error) {
        writeError(program, *listing.error);
        return 1;
    }
    return writeAnswer(program, listing.text);
}

std::string recordingEndNote(const std::string& path, const Recording& recording) {
    const int lastLine = recording.steps.empty() ? 4 : recording.steps.back().line;
    return path + ":" + std::to_string(lastLine) + ": the recording ends here, before the game does";
}

// The game itself. What a run depends on besides the keys is read from the
// clock twice: the time of day seeds the random source, and the date goes
// on a high score. A recorded run fixes both for the whole run and writes
// them at the head of its recording, and a replay fixes them as recorded, so
// the same keys give the same game. A recording that cannot be read, or a
// file that cannot be made for one, ends the program before the game starts.
int play(const ProgramInfo& program, const Theme& theme, const ProgramOptions& options, const RunSettings& settings) {
    const device::LocalTime now = device::localTime();
    std::optional<Seed> seed = options.seed;
    if (options.daily) {
        seed = dailySeed(now.year, now.month, now.day);
    }
    std::string date = today();
    RecordingWriter writer;
    if (options.replayFile) {
        const ParsedRecording parsed = readRecordingFile(*options.replayFile, program.name);
        if (!parsed.recording) {
            writeError(program, parsed.error);
            return 1;
        }
        const Recording& recording = *parsed.recording;
        seed = recording.header.seed;
        date = recording.header.date;
        TapeReplay replay;
        for (const RecordedStep& step : recording.steps) {
            replay.steps.push_back(TapeStep{step.key, step.line});
        }
        replay.speed = options.replaySpeed.value_or(1);
        replay.endNote = recordingEndNote(*options.replayFile, recording);
        tapePlay(std::move(replay));
    } else if (options.recordFile) {
        if (!seed) {
            seed = seedAt(now.hour, now.minute, now.second, now.hundredths);
        }
        RecordingWriter::Opened opened = RecordingWriter::create(
            *options.recordFile,
            RecordingHeader{std::string(program.name), std::string(programVersion()), *seed, date});
        if (opened.error) {
            writeError(program, *opened.error);
            return 1;
        }
        writer = std::move(opened.writer);
        tapeRecordTo(writer.fd());
    }
    if (options.replayFile || options.recordFile) {
        fixToday(date);
    }
    RunSettings seeded = settings;
    seeded.seed = seed;
    const int status = runProgram(theme, seeded);
    tapeEject();  // before the writer closes the file the tape writes to
    writer.removeIfEmpty();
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
    case ProgramAction::play: break;
    }
    return play(program, theme, options, settings);
}

}  // namespace kavelmir
