#include "apps/options.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "console/utf8.hpp"

namespace kavelmir {

namespace {

enum class OptionName { help, version, scores, scoreFile, palette };

struct KnownOption {
    std::string_view name;  // without the leading "--"
    OptionName id;
    bool takesValue;
};

constexpr std::array<KnownOption, 5> kOptions{{
    {"help", OptionName::help, false},
    {"version", OptionName::version, false},
    {"scores", OptionName::scores, false},
    {"score-file", OptionName::scoreFile, true},
    {"palette", OptionName::palette, true},
}};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The option a name stands for: itself, or the one option it is a prefix of.
// Nothing with `ambiguous` set when it is a prefix of several.
const KnownOption* findOption(std::string_view name, bool& ambiguous) {
    ambiguous = false;
    const KnownOption* found = nullptr;
    for (const KnownOption& known : kOptions) {
        if (known.name == name) {
            return &known;
        }
        if (known.name.starts_with(name)) {
            if (found != nullptr) {
                ambiguous = true;
                return nullptr;
            }
            found = &known;
        }
    }
    return found;
}

ParsedCommandLine usageError(std::string message) { return ParsedCommandLine{std::nullopt, std::move(message)}; }

// Takes the value of an option that has one into `options`; an error text
// when the value cannot be taken.
std::optional<std::string> takeValue(const KnownOption& known, std::string_view value, ProgramOptions& options) {
    const std::string option = "--" + std::string(known.name);
    if (known.id == OptionName::scoreFile) {
        if (value.empty()) {
            return "option " + quoted(option) + " needs a file name";
        }
        options.scoreFile = std::string(value);
        return std::nullopt;
    }
    if (value == "vga") {
        options.palette = Palette::vga;
    } else if (value == "terminal") {
        options.palette = Palette::terminal;
    } else {
        return "invalid argument " + quoted(value) + " for " + quoted(option) + ": use vga or terminal";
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
            help = help || known->id == OptionName::help;
            version = version || known->id == OptionName::version;
            scores = scores || known->id == OptionName::scores;
            continue;
        }
        std::string_view value;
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
    if (help) {
        options.action = ProgramAction::help;
    } else if (version) {
        options.action = ProgramAction::version;
    } else if (scores) {
        options.action = ProgramAction::scores;
    }
    return ParsedCommandLine{options, {}};
}

std::string usageText(const ProgramInfo& program) {
    const std::string name(program.name);
    return "Usage: " + name + " [OPTION]...\n" + std::string(program.summary) +
           "\n"
           "The game needs a terminal of at least 80 x 25.\n"
           "\n"
           "  --scores                print the high-score table and exit\n"
           "  --score-file=PATH       keep the high scores in PATH, not in ./kavelmir.sco\n"
           "  --palette=vga|terminal  the PC's own colours, or the terminal's (the default)\n"
           "  --help                  print this help and exit\n"
           "  --version               print the version and exit\n"
           "\n"
           "Exit status: 0 when the player stops (N to \"Play again?\") and after --help,\n"
           "--version or --scores; 1 when there is no terminal or the high-score file\n"
           "cannot be used; 2 for a wrong command line.\n";
}

std::string versionText(const ProgramInfo& program) { return std::string(program.name) + " " KAVELMIR_VERSION "\n"; }

std::string errorLine(const ProgramInfo& program, std::string_view message, bool withUsageHint) {
    const std::string name(program.name);
    std::string line = name + ": " + escapedControls(message);
    if (withUsageHint) {
        line += " (try '" + name + " --help')";
    }
    return line + "\n";
}

}  // namespace kavelmir
