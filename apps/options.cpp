/*
 * Turns the program's arguments into one ProgramOptions value, or into one error text for the
 * first thing that cannot be accepted, and builds the texts for help, version and errors.
 * parseCommandLine reads the arguments from left to right and looks each name up in a constant
 * table; flags are gathered as they come, while a value is checked and stored by takeValue. After
 * the last argument clashOf compares the options with each other, and then the action is picked.
 * The functions return their texts and leave the printing to the caller.
 */
#include "apps/options.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "apps/world_address.hpp"
#include "console/utf8.hpp"

namespace kavelmir {

namespace {

// Ties a row of kOptions to the code that handles it. A new option with a value needs a row and a
// case in takeValue; a new flag needs a row and its own line in parseCommandLine.
enum class OptionName {
    help,
    version,
    scores,
    scoreFile,
    palette,
    seed,
    daily,
    record,
    replay,
    replaySpeed,
    verify,
    world,
    submit
};

struct KnownOption {
    std::string_view name;  // without the leading "--"
    OptionName id;
    // Decides the path in parseCommandLine: true sends the value to takeValue, false makes even an
    // empty "=" an error, as in "--daily=".
    bool takesValue;
};

constexpr std::array<KnownOption, 13> kOptions{{
    {"help", OptionName::help, false},
    {"version", OptionName::version, false},
    {"scores", OptionName::scores, false},
    {"score-file", OptionName::scoreFile, true},
    {"palette", OptionName::palette, true},
    {"seed", OptionName::seed, true},
    {"daily", OptionName::daily, false},
    {"record", OptionName::record, true},
    {"replay", OptionName::replay, true},
    {"replay-speed", OptionName::replaySpeed, true},
    {"verify", OptionName::verify, true},
    {"world", OptionName::world, true},
    {"submit", OptionName::submit, true},
}};

// Serves both the check and the error text. It has to stay below ten digits, because smallNumber
// refuses longer text.
constexpr int kFastestReplaySpeed = 1000;

// An argument or an option's value in a message: a very long one (a value may
// be any length the system allows) loses its middle, as file names do.
std::string quoted(std::string_view text) { return "'" + cutInTheMiddle(text, kLongestShownText) + "'"; }

// The option a name stands for: itself, or the one option it is a prefix of.
// Nothing with `ambiguous` set when it is a prefix of several.
const KnownOption* findOption(std::string_view name, bool& ambiguous) {
    ambiguous = false;
    const KnownOption* found = nullptr;
    for (const KnownOption& known : kOptions) {
        // An exact name wins at once, so "replay" is found although "replay-speed" starts with it
        // too, while "repla" fits both and is ambiguous.
        if (known.name == name) {
            return &known;
        }
        if (known.name.starts_with(name)) {
            // The scan stops at the second name that fits. An option whose full name begins two or
            // more longer names must therefore stand in the table before the second of them, or
            // typing it in full would be called ambiguous.
            if (found != nullptr) {
                ambiguous = true;
                return nullptr;
            }
            found = &known;
        }
    }
    return found;
}

// The missing options are what tells the caller of a failure; the text only explains it.
ParsedCommandLine usageError(std::string message) { return ParsedCommandLine{std::nullopt, std::move(message)}; }

// A whole number from 0 to `most` in plain decimal digits.
std::optional<int> smallNumber(std::string_view text, int most) {
    // Nine digits at most, so the sum below cannot overflow a 32-bit int (999999999 fits). Leading
    // zeros count towards the nine: "007" gives 7, but ten digits are refused whatever their
    // value. A sign or a space fails the digit test.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value <= most ? std::optional<int>(value) : std::nullopt;
}

// Takes the value of an option that has one into `options`; an error text
// when the value cannot be taken.
std::optional<std::string> takeValue(const KnownOption& known, std::string_view value, ProgramOptions& options) {
    const std::string option = "--" + std::string(known.name);
    const auto invalid = [&](std::string_view hint) {
        return "invalid argument " + quoted(value) + " for " + quoted(option) + ": " + std::string(hint);
    };
    // Only options with takesValue set get here, so the flags need no case and fall to the
    // default. Each case either stores the value or returns a text; an empty result means that it
    // was taken.
    switch (known.id) {
    case OptionName::scoreFile:
    case OptionName::record:
    case OptionName::replay:
    case OptionName::verify:
    case OptionName::submit: {
        if (value.empty()) {
            return "option " + quoted(option) + " needs a file name";
        }
        // One reference picks the field, so the five file options share the check for an empty
        // name. The last branch stands for submit, the only id left; another file option added to
        // these cases needs its own condition before it.
        std::optional<std::string>& file = known.id == OptionName::scoreFile ? options.scoreFile
                                           : known.id == OptionName::record  ? options.recordFile
                                           : known.id == OptionName::verify  ? options.verifyFile
                                           : known.id == OptionName::replay  ? options.replayFile
                                                                             : options.submitFile;
        file = std::string(value);
        return std::nullopt;
    }
    case OptionName::world: {
        const WorldAddress address = parseWorldAddress(value);
        if (!address.error.empty()) {
            return invalid(address.error);
        }
        options.worldUrl = address.base;
        return std::nullopt;
    }
    case OptionName::seed:
        // A refused value leaves the field empty, which cannot be mistaken for an option not
        // given, since the error ends the parsing.
        options.seed = parseSeed(value);
        if (!options.seed) {
            return invalid("use seconds since midnight, 0 to 86399.99");
        }
        return std::nullopt;
    case OptionName::replaySpeed:
        options.replaySpeed = smallNumber(value, kFastestReplaySpeed);
        if (!options.replaySpeed) {
            return invalid("use a whole number from 0 (as fast as it goes) to " + std::to_string(kFastestReplaySpeed));
        }
        return std::nullopt;
    case OptionName::palette:
        if (value == "vga") {
            options.palette = Palette::vga;
        } else if (value == "terminal") {
            options.palette = Palette::terminal;
        } else {
            return invalid("use vga or terminal");
        }
        return std::nullopt;
    default: break;
    }
    return std::nullopt;
}

// Options that each make sense alone but not together; an error text for
// the first such pair.
std::optional<std::string> clashOf(const ProgramOptions& options, bool scores) {
    // Both names are given with their dashes and in full, so the message shows the whole option
    // even when the player typed a prefix.
    const auto clash = [](std::string_view one, std::string_view other) {
        return "options " + quoted(one) + " and " + quoted(other) + " cannot be used together";
    };
    // Checked first, so a command line with several clashes is reported as a clash with --verify,
    // naming the first option in this list that was given.
    if (options.verifyFile) {
        // A verification plays nothing but its recording, on no terminal.
        const std::pair<bool, std::string_view> others[] = {
            {options.scoreFile.has_value(), "--score-file"},
            {options.palette.has_value(), "--palette"},
            {options.seed.has_value(), "--seed"},
            {options.daily, "--daily"},
            {options.recordFile.has_value(), "--record"},
            {options.replayFile.has_value(), "--replay"},
            {options.replaySpeed.has_value(), "--replay-speed"},
            {options.worldUrl.has_value(), "--world"},
        };
        for (const auto& [given, other] : others) {
            if (given) {
                return clash("--verify", other);
            }
        }
    }
    if (options.daily && options.seed) {
        return clash("--daily", "--seed");
    }
    if (options.replayFile) {
        // A recording names its own seed, and a replay is not a game played.
        if (options.seed) {
            return clash("--replay", "--seed");
        }
        if (options.daily) {
            return clash("--replay", "--daily");
        }
        if (options.recordFile) {
            return clash("--replay", "--record");
        }
    } else if (options.replaySpeed) {
        // This asks whether a speed was given, not whether it is above zero, so "--replay-speed=0"
        // needs a recording as well.
        return std::string("option '--replay-speed' needs '--replay'");
    }
    if (options.worldUrl) {
        // The world's game has the day's seed, and a replay is no game to send.
        if (options.seed) {
            return clash("--world", "--seed");
        }
        if (options.daily) {
            return clash("--world", "--daily");
        }
        if (options.replayFile) {
            return clash("--world", "--replay");
        }
        if (options.submitFile && options.recordFile) {
            return clash("--submit", "--record");
        }
        // ProgramOptions has no field for --scores, only the action, which is not chosen yet; that
        // is why the flag comes in as a parameter.
        if (options.submitFile && scores) {
            return clash("--submit", "--scores");
        }
    } else if (options.submitFile) {
        return std::string("option '--submit' needs '--world'");
    }
    return std::nullopt;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    ProgramOptions options;
    bool help = false;
    bool version = false;
    bool scores = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The programs take no plain arguments, so after "--" even "--help" is refused here. A
        // lone "-" counts as a plain argument, while "-x" goes on to be an unrecognized option.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            return usageError("unexpected argument " + quoted(argument));
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            return usageError("unrecognized option " + quoted(argument));
        }
        const std::size_t equals = argument.find('=');
        // The name lies between the dashes and the first "=": in "--seed=5" that sign is at 6,
        // which leaves 4 characters. An empty name, as in "--=5", must not reach findOption, since
        // every name starts with the empty text.
        const std::string_view name = argument.substr(2, equals == std::string_view::npos ? argument.npos : equals - 2);
        bool ambiguous = false;
        const KnownOption* known = name.empty() ? nullptr : findOption(name, ambiguous);
        if (ambiguous) {
            return usageError("option " + quoted(argument) + " is ambiguous");
        }
        if (known == nullptr) {
            return usageError("unrecognized option " + quoted(argument));
        }
        const std::string option = "--" + std::string(known->name);
        if (!known->takesValue) {
            if (equals != std::string_view::npos) {
                return usageError("option " + quoted(option) + " takes no argument");
            }
            options.daily = options.daily || known->id == OptionName::daily;
            help = help || known->id == OptionName::help;
            version = version || known->id == OptionName::version;
            scores = scores || known->id == OptionName::scores;
            continue;
        }
        std::string_view value;
        // Only the first "=" separates, so "--record=a=b" names the file "a=b". Without one the
        // next argument is taken whatever it looks like, even "--daily", and the increment keeps
        // the loop from reading it again as an option.
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return usageError("option " + quoted(option) + " requires an argument");
        }
        if (std::optional<std::string> error = takeValue(*known, value, options)) {
            return usageError(std::move(*error));
        }
    }
    // Waiting for the last argument makes the result independent of the options' order. It also
    // comes before the choice of action, so "--help --daily --seed=1" is an error and not the help
    // text.
    if (std::optional<std::string> error = clashOf(options, scores)) {
        return usageError(std::move(*error));
    }
    // --world, --submit and --replay choose no action of their own: they stay in the options for
    // the caller to look at, with the action left at play or set by a flag.
    if (help) {
        options.action = ProgramAction::help;
    } else if (version) {
        options.action = ProgramAction::version;
    } else if (scores) {
        options.action = ProgramAction::scores;
    } else if (options.verifyFile) {
        options.action = ProgramAction::verify;
    }
    return ParsedCommandLine{options, {}};
}

// Written by hand and not built from kOptions, so a changed option, seed range or exit status has
// to be changed here too.
std::string usageText(const ProgramInfo& program) {
    const std::string name(program.name);
    return "Usage: " + name + " [OPTION]...\n" + std::string(program.summary) +
           "\n"
           "The game needs a terminal of at least 80 x 25.\n"
           "\n"
           "  --scores                print the high-score table and exit\n"
           "  --score-file=PATH       keep the high scores in PATH, not in ./kavelmir.sco\n"
           "  --palette=vga|terminal  the PC's own colours, or the terminal's (the default)\n"
           "  --seed=S                start the market from seed S (0 to 86399.99, seconds\n"
           "                            since midnight, as the clock would), not the time\n"
           "  --daily                 today's game: a seed from the date, the same for all\n"
           "  --record=FILE           write every key of the run to FILE (a new file)\n"
           "  --replay=FILE           play the recording in FILE back; SPACE pauses and\n"
           "                            resumes, Esc or Q ends it; no score is saved\n"
           "  --replay-speed=N        replay N times faster than 4 keys a second;\n"
           "                            0 for as fast as the terminal takes\n"
           "  --verify=FILE           replay the recording in FILE without a terminal and\n"
           "                            print each game's end as a line of JSON\n"
           "  --world=URL             play today's world game of the world table at URL\n"
           "                            (https://, or http:// on this machine) and send\n"
           "                            it there; with --scores, print today's world board\n"
           "  --submit=FILE           with --world: send the world game kept in FILE\n"
           "  --help                  print this help and exit\n"
           "  --version               print the version and exit\n"
           "\n"
           "Exit status: 0 when the player stops (N to \"Play again?\") and after --help,\n"
           "--version or --scores; 1 when there is no terminal, the high-score file\n"
           "cannot be used, a recording cannot be made, written or read, or does not\n"
           "verify, or the world table cannot be reached or refuses a game; 2 for a wrong\n"
           "command line.\n";
}

// Only a view is returned, so the macro must stand for text that lasts as long as the program,
// such as a string literal.
std::string_view programVersion() { return KAVELMIR_VERSION; }

std::string versionText(const ProgramInfo& program) {
    return std::string(program.name) + " " + std::string(programVersion()) + "\n";
}

// With the hint, "kavelmir" and "bad" give "kavelmir: bad (try 'kavelmir --help')". The message is
// escaped as a whole here, so the functions that build messages can put arguments in as they came.
std::string errorLine(const ProgramInfo& program, std::string_view message, bool withUsageHint) {
    const std::string name(program.name);
    std::string line = name + ": " + escapedControls(message);
    if (withUsageHint) {
        line += " (try '" + name + " --help')";
    }
    return line + "\n";
}

}  // namespace kavelmir
