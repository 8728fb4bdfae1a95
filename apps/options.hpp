#pragma once
// The command line of both programs, in the GNU manner: long options only,
// each of which may be shortened to any prefix that names no other; a value
// after "=" or as the next argument; "--" ends the options. The programs take
// no other arguments.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/device_settings.hpp"
#include "engine/recording/seed.hpp"

namespace kavelmir {

// What a run does. Of several asked for, --help wins, then --version, then
// --scores, then --verify; without any of them the game is played.
enum class ProgramAction { play, help, version, scores, verify };

struct ProgramOptions {
    ProgramAction action = ProgramAction::play;
    std::optional<std::string> scoreFile;  // --score-file: the last one given counts
    std::optional<Palette> palette;        // --palette: the last one given counts
    // How the run's random source starts: from --seed, from today's date
    // (--daily), or, with neither, from the time of day. A replay takes the
    // seed its recording names, so it combines with neither.
    std::optional<Seed> seed;
    bool daily = false;
    std::optional<std::string> recordFile;  // --record
    std::optional<std::string> replayFile;  // --replay
    // --replay-speed: so many times the pace of about 4 keys a second; 0 as
    // fast as the terminal takes. Only with --replay.
    std::optional<int> replaySpeed;
    // --world: the address of a world table, checked (https://, or http://
    // to this machine only). With it the run plays the day's world game and
    // submits it, or with --scores prints the day's world board, or with
    // --submit sends a world game recorded earlier.
    std::optional<std::string> worldUrl;
    std::optional<std::string> submitFile;  // --submit
    // --verify: the recording to verify, with no other game option.
    std::optional<std::string> verifyFile;
};

// The outcome of reading the arguments: the options, or what is wrong with
// the first argument that cannot be taken ("unrecognized option '--x'").
struct ParsedCommandLine {
    std::optional<ProgramOptions> options;
    std::string error;
};

// `arguments` are the program's arguments after its name.
[[nodiscard]] ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// What a program says about itself.
struct ProgramInfo {
    std::string_view name;     // "kavelmir"
    std::string_view summary;  // a few words on its setting, for --help
};

// --help: the usage, one line for each option, the exit statuses.
[[nodiscard]] std::string usageText(const ProgramInfo& program);
// The version of the build ("1.0"), as --version and recordings give it.
[[nodiscard]] std::string_view programVersion();
// --version: the name and the version of the build, one line.
[[nodiscard]] std::string versionText(const ProgramInfo& program);
// One line for standard error: the program's name, `message` and where to
// look for help. Control characters in `message` are shown escaped ("\x1b"),
// so that an argument or a file name cannot steer the terminal.
[[nodiscard]] std::string errorLine(const ProgramInfo& program, std::string_view message, bool withUsageHint);

}  // namespace kavelmir
