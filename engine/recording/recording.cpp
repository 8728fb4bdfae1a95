#include "engine/recording/recording.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/key_names.hpp"
#include "engine/files/players_path.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kLongestQuoted = 40;  // longer lines are cut in messages
constexpr std::string_view kFormatLead = "recording format ";
constexpr std::string_view kProgramLead = "program ";
constexpr std::string_view kSeedLead = "seed ";
constexpr std::string_view kDateLead = "date ";

std::string quotedPath(std::string_view path) { return "'" + std::string(path) + "'"; }

// A line of the file in a message, cut when long.
std::string quoted(std::string_view text) {
    if (text.size() > kLongestQuoted) {
        return "'" + std::string(text.substr(0, kLongestQuoted)) + "...'";
    }
    return "'" + std::string(text) + "'";
}

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// The lines of `text`: split at each newline; a newline at the very end
// ends the last line rather than starting an empty one.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class RecordingParser {
public:
    RecordingParser(std::string_view text, std::string_view program, std::string_view fileName)
        : lines_(linesOf(text)), program_(program), fileName_(fileName) {}

    ParsedRecording parse() {
        if (lines_.empty()) {
            return fail(0, "the file is empty, not a recording");
        }
        Recording recording;
        if (std::optional<std::string> error = readHeader(recording.header)) {
            return ParsedRecording{std::nullopt, std::move(*error)};
        }
        for (std::size_t at = kHeaderLines; at < lines_.size(); ++at) {
            const std::string_view line = lines_[at];
            const int number = static_cast<int>(at) + 1;
            if (line == kNameEntryLine) {
                recording.steps.push_back(RecordedStep{Key{}, number});
                continue;
            }
            if (line.empty()) {
                return fail(number, "an empty line where a key should be");
            }
            const std::optional<Key> key = keyFromName(line);
            if (!key) {
                return fail(number, "unknown key name " + quoted(line));
            }
            recording.steps.push_back(RecordedStep{*key, number});
        }
        return ParsedRecording{std::move(recording), {}};
    }

private:
    static constexpr std::size_t kHeaderLines = 4;

    ParsedRecording fail(int line, const std::string& what) const {
        std::string where(fileName_);
        if (line > 0) {
            where += ":" + std::to_string(line);
        }
        return ParsedRecording{std::nullopt, where + ": " + what};
    }

    std::optional<std::string> failure(int line, const std::string& what) const { return fail(line, what).error; }

    // The header line `number` (from 1) without `lead`, or nothing when the
    // file ends before it or the line starts otherwise.
    std::optional<std::string_view> headerValue(std::size_t number, std::string_view lead) const {
        if (number > lines_.size() || !lines_[number - 1].starts_with(lead)) {
            return std::nullopt;
        }
        return lines_[number - 1].substr(lead.size());
    }

    std::string headerLineProblem(std::size_t number, std::string_view expected) const {
        if (number > lines_.size()) {
            return "the recording ends inside its header, before the " + std::string(expected) + " line";
        }
        return "a damaged header line " + quoted(lines_[number - 1]) + " where the " + std::string(expected) +
               " line should be";
    }

    std::optional<std::string> readHeader(RecordingHeader& header) const {
        const std::string_view first = lines_[0];
        if (!first.starts_with(kFormatLead)) {
            return failure(1, "not a recording of this game");
        }
        const std::string_view format = first.substr(kFormatLead.size());
        if (format != std::to_string(kRecordingFormat)) {
            return failure(1, "a recording in format " + quoted(format) + ", this game reads format " +
                                  std::to_string(kRecordingFormat));
        }

        const std::optional<std::string_view> program = headerValue(2, kProgramLead);
        const std::size_t blank = program ? program->find(' ') : std::string_view::npos;
        if (blank == std::string_view::npos || blank == 0 || blank + 1 == program->size()) {
            return failure(2, headerLineProblem(2, "program"));
        }
        header.program = std::string(program->substr(0, blank));
        header.version = std::string(program->substr(blank + 1));
        if (header.program != program_) {
            return failure(2, "a recording of " + quoted(header.program) + ", not of " + quoted(program_));
        }

        const std::optional<std::string_view> seed = headerValue(3, kSeedLead);
        if (!seed) {
            return failure(3, headerLineProblem(3, "seed"));
        }
        const std::optional<Seed> parsedSeed = parseSeed(*seed);
        if (!parsedSeed) {
            return failure(3, "a bad seed " + quoted(*seed) + " (seconds since midnight, 0 to 86399.99)");
        }
        header.seed = *parsedSeed;

        const std::optional<std::string_view> date = headerValue(4, kDateLead);
        if (!date) {
            return failure(4, headerLineProblem(4, "date"));
        }
        if (!isRecordingDate(*date)) {
            return failure(4, "a bad date " + quoted(*date) + " (month-day-year, as 12-24-2026)");
        }
        header.date = std::string(*date);
        return std::nullopt;
    }

    std::vector<std::string_view> lines_;
    std::string_view program_;
    std::string_view fileName_;
};

}  // namespace

std::string recordingHeaderText(const RecordingHeader& header) {
    return std::string(kFormatLead) + std::to_string(kRecordingFormat) + "\n" + std::string(kProgramLead) +
           header.program + " " + header.version + "\n" + std::string(kSeedLead) + seedText(header.seed) + "\n" +
           std::string(kDateLead) + header.date + "\n";
}

std::string recordingKeyLine(Key key) { return keyName(key) + "\n"; }

bool isRecordingDate(std::string_view date) {
    if (date.size() != 10 || date[2] != '-' || date[5] != '-') {
        return false;
    }
    const std::string_view month = date.substr(0, 2);
    const std::string_view day = date.substr(3, 2);
    const std::string_view year = date.substr(6, 4);
    if (!allDigits(month) || !allDigits(day) || !allDigits(year)) {
        return false;
    }
    return twoDigits(month) >= 1 && twoDigits(month) <= 12 && twoDigits(day) >= 1 && twoDigits(day) <= 31;
}

ParsedRecording parseRecording(std::string_view text, std::string_view program, std::string_view fileName) {
    return RecordingParser(text, program, fileName).parse();
}

ParsedRecording readRecordingFile(const std::string& path, std::string_view program) {
    const auto cannot = [&path](const PathProblem& problem) {
        return ParsedRecording{std::nullopt,
                               "cannot read the recording " + quotedPath(path) + ": " + describe(problem)};
    };
    OpenedPath opened = openPlayersPath(path, Access::readOnly, Opening::existing);  // by the player's paths' rules
    if (opened.problem) {
        return cannot(*opened.problem);
    }
    const int fd = opened.file.release();
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            (void)::close(fd);
            return cannot(PathProblem{error, {}});
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kLongestRecording) {
            (void)::close(fd);
            return ParsedRecording{std::nullopt, "the recording " + quotedPath(path) +
                                                     " is longer than 16 MiB, more than any run of the game takes"};
        }
    }
    (void)::close(fd);
    return parseRecording(text, program, path);
}

}  // namespace kavelmir
