/*
 * Turns a recording's text into a checked Recording, writes the header it starts with, and reads
 * such a file from disk. readRecordingFile gets the bytes from readRecordingText and gives them to
 * parseRecording, where a RecordingParser goes through the header and then tests the body line by
 * line. A failure travels back as a message beside an empty optional, not as an exception. The
 * text is moved along from the read to the tape's replay, so the body's start is kept as an
 * offset, which outlasts the move.
 */
#include "engine/recording/recording.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>

#include "console/recorded_step.hpp"
#include "engine/files/players_path.hpp"

namespace kavelmir {

namespace {

constexpr std::size_t kLongestQuoted = 40;  // longer lines are cut in messages
constexpr std::string_view kFormatLead = "recording format ";
constexpr std::string_view kProgramLead = "program ";
constexpr std::string_view kRulesLead = "rules ";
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

// Needs at least two characters, both digits; isRecordingDate checks that first.
int twoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// A line of the text, without its newline, and where the next one starts.
struct Line {
    std::string_view text;
    std::size_t next = 0;
};

// Without a newline the rest of the text is the line and next is the text's size, which ends a
// caller's loop. For "A\nB\n" the line at 0 is "A" with next 2, and the one at 2 is "B" with next
// 4.
Line lineAt(std::string_view text, std::size_t start) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
        return Line{text.substr(start), text.size()};
    }
    return Line{text.substr(start, end - start), end + 1};
}

class RecordingParser {
public:
    // program and fileName are kept as views, so their strings must outlive the parser; only the
    // text is owned.
    RecordingParser(std::string text, std::string_view program, std::string_view fileName)
        : text_(std::move(text)), program_(program), fileName_(fileName) {}

    // Good for one call: on success the text is moved out of the parser.
    ParsedRecording parse() {
        if (text_.empty()) {
            return fail(0, "the file is empty, not a recording");
        }
        // A file cut inside its last line (a full disk) ends at its last
        // newline: the piece of a line after it is never played.
        const std::size_t lastNewline = text_.rfind('\n');
        // For "A\nB" the last newline is at 1, so whole is 2 and, with 3 characters in all, cut is
        // true.
        const std::size_t whole = lastNewline == std::string::npos ? 0 : lastNewline + 1;
        const bool cut = whole < text_.size();
        Recording recording;
        if (std::optional<std::string> error = readHeader(recording.header, whole)) {
            return ParsedRecording{std::nullopt, std::move(*error)};
        }
        const bool withMarks = recording.header.format >= 2;
        const std::string_view body = std::string_view(text_).substr(0, whole);
        // readHeader left line_ at the first body line: 6 in format 2, 5 in format 1, which has no
        // rules line.
        int number = line_;
        for (std::size_t at = at_; at < body.size(); ++number) {
            const Line line = lineAt(body, at);
            at = line.next;
            if (line.text.empty()) {
                return fail(number, "an empty line where a key should be");
            }
            // Only tests that the line can be read; the step itself is dropped, since the tape
            // plays from the text.
            if (!recordedStepFrom(line.text, withMarks)) {
                const bool mark = withMarks && (line.text.starts_with("check ") || line.text.starts_with("game "));
                return fail(number, (mark ? "a damaged line " : "unknown key name ") + quoted(line.text));
            }
        }
        // Drops the cut piece, so the tape cannot come upon it. The header holds copies of its
        // values, so neither this nor the move below disturbs it.
        text_.resize(whole);
        recording.bodyStart = at_;
        recording.bodyLine = line_;
        recording.cut = cut;
        recording.text = std::move(text_);
        return ParsedRecording{std::move(recording), {}};
    }

private:
    ParsedRecording fail(int line, const std::string& what) const {
        std::string where(fileName_);
        if (line > 0) {
            where += ":" + std::to_string(line);
        }
        return ParsedRecording{std::nullopt, where + ": " + what};
    }

    std::optional<std::string> failure(int line, const std::string& what) const { return fail(line, what).error; }

    // The next header line without `lead`, or nothing when the whole lines
    // end before it or it starts otherwise; `problem` then says which.
    std::optional<std::string_view> headerValue(std::string_view lead, std::string_view expected,
                                                std::string& problem) {
        // Counted before the end is tested, so a header that stops early is reported at the number
        // of the line it lacks.
        ++line_;
        if (at_ >= end_) {
            problem = "the recording ends inside its header, before the " + std::string(expected) + " line";
            return std::nullopt;
        }
        const Line line = lineAt(std::string_view(text_).substr(0, end_), at_);
        at_ = line.next;
        lastText_ = line.text;
        if (!line.text.starts_with(lead)) {
            problem = "a damaged header line " + quoted(line.text) + " where the " + std::string(expected) +
                      " line should be";
            return std::nullopt;
        }
        return line.text.substr(lead.size());
    }

    std::optional<std::string> readHeader(RecordingHeader& header, std::size_t whole) {
        end_ = whole;
        // Taken from the full text, not the whole lines, so a file with no newline at all can
        // still be told apart from one that is no recording.
        const std::string_view first = lineAt(text_, 0).text;
        if (!first.starts_with(kFormatLead)) {
            return failure(1, "not a recording of this game");
        }
        const std::string_view format = first.substr(kFormatLead.size());
        if (format != "1" && format != std::to_string(kRecordingFormat)) {
            return failure(1, "a recording in format " + quoted(format) + ", this game reads formats 1 to " +
                                  std::to_string(kRecordingFormat));
        }
        header.format = format == "1" ? 1 : kRecordingFormat;
        std::string problem;
        // No newline was found anywhere, though the one line there is names a format this game
        // reads.
        if (whole == 0) {
            return failure(1, "the file ends inside its first line");
        }
        at_ = lineAt(text_, 0).next;
        line_ = 1;

        const std::optional<std::string_view> program = headerValue(kProgramLead, "program", problem);
        // For "kavelmir 1.0" the blank is at 8, giving the name before it and 1.0 after. A missing
        // line, a blank in front or nothing after the first blank is refused; later blanks stay in
        // the version.
        const std::size_t blank = program ? program->find(' ') : std::string_view::npos;
        if (blank == std::string_view::npos || blank == 0 || blank + 1 == program->size()) {
            // An empty problem means that the lead was right but the value was not.
            return failure(line_, problem.empty() ? "a damaged header line " + quoted(lastText_) +
                                                        " where the program line should be"
                                                  : problem);
        }
        header.program = std::string(program->substr(0, blank));
        header.version = std::string(program->substr(blank + 1));
        if (!program_.empty() && header.program != program_) {
            return failure(line_, "a recording of " + quoted(header.program) + ", not of " + quoted(program_));
        }

        header.rules = 1;
        if (header.format >= 2) {
            const std::optional<std::string_view> rules = headerValue(kRulesLead, "rules", problem);
            if (!rules) {
                return failure(line_, problem);
            }
            // Digits alone and at most six of them, so std::stoi neither throws nor overflows:
            // 999999 is the largest.
            if (!allDigits(*rules) || rules->size() > 6) {
                return failure(line_, "a bad rules version " + quoted(*rules));
            }
            header.rules = std::stoi(std::string(*rules));
        }
        // Compared before the seed and date are read, so other rules are reported even if those
        // lines are damaged.
        if (header.rules != kRulesVersion) {
            return failure(header.format >= 2 ? line_ : 1,
                           "a recording played by rules " + std::to_string(header.rules) +
                               ", this game plays by rules " + std::to_string(kRulesVersion));
        }

        const std::optional<std::string_view> seed = headerValue(kSeedLead, "seed", problem);
        if (!seed) {
            return failure(line_, problem);
        }
        const std::optional<Seed> parsedSeed = parseSeed(*seed);
        if (!parsedSeed) {
            return failure(line_, "a bad seed " + quoted(*seed) + " (seconds since midnight, 0 to 86399.99)");
        }
        header.seed = *parsedSeed;

        const std::optional<std::string_view> date = headerValue(kDateLead, "date", problem);
        if (!date) {
            return failure(line_, problem);
        }
        if (!isRecordingDate(*date)) {
            return failure(line_, "a bad date " + quoted(*date) + " (month-day-year, as 12-24-2026)");
        }
        header.date = std::string(*date);
        ++line_;  // the first line of the body
        return std::nullopt;
    }

    std::string text_;
    std::string_view program_;
    std::string_view fileName_;
    std::size_t end_ = 0;  // the end of the whole lines
    std::size_t at_ = 0;   // the next line to read
    int line_ = 0;         // the number of the line read last
    std::string_view lastText_;
};

}  // namespace

// The format number written is the current one whatever header.format says, so a header read from
// format 1 comes out with a rules line. The order must stay that of readHeader.
std::string recordingHeaderText(const RecordingHeader& header) {
    return std::string(kFormatLead) + std::to_string(kRecordingFormat) + "\n" + std::string(kProgramLead) +
           header.program + " " + header.version + "\n" + std::string(kRulesLead) + std::to_string(header.rules) +
           "\n" + std::string(kSeedLead) + seedText(header.seed) + "\n" + std::string(kDateLead) + header.date + "\n";
}

bool isRecordingDate(std::string_view date) {
    // The length comes first: it makes the fixed places 2 and 5 and the substrings below valid.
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

ParsedRecording parseRecording(std::string text, std::string_view program, std::string_view fileName) {
    return RecordingParser(std::move(text), program, fileName).parse();
}

TapeReplay replayOf(Recording recording, std::string fileName) {
    TapeReplay replay;
    replay.bodyStart = recording.bodyStart;
    replay.bodyLine = recording.bodyLine;
    replay.withMarks = recording.header.format >= 2;
    replay.cut = recording.cut;
    replay.text = std::move(recording.text);
    replay.fileName = std::move(fileName);
    return replay;
}

RecordingText readRecordingText(const std::string& path) {
    const auto cannot = [&path](const PathProblem& problem) {
        return RecordingText{std::nullopt, "cannot read the recording " + quotedPath(path) + ": " + describe(problem)};
    };
    // By the player's paths' rules, and without waiting for a writer should
    // it be a FIFO: refused below, as anything that is not a regular file.
    OpenedPath opened = openPlayersPath(path, Access::readOnly, Opening::existing);
    if (opened.problem) {
        return cannot(*opened.problem);
    }
    // From here the descriptor is closed by hand, on each way out of the function.
    const int fd = opened.file.release();
    struct stat file {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be read.
    if (::fstat(fd, &file) != 0) {
        // Saved at once, since close may set errno anew.
        const int error = errno;
        (void)::close(fd);
        return cannot(PathProblem{error, {}});
    }
    if (!S_ISREG(file.st_mode)) {
        (void)::close(fd);
        return RecordingText{std::nullopt, "cannot read the recording " + quotedPath(path) + ": not a regular file"};
    }
    std::string text;
    // Read once, into room for the whole file: a recording is held once.
    text.reserve(std::min(static_cast<std::size_t>(file.st_size), kLongestRecording) + 1);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal came before any byte was read; the read is simply tried again.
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
        // Counts the bytes read rather than relying on st_size, which is out of date if the file
        // grows meanwhile. Exactly the limit passes, and the text runs over it by at most one
        // buffer.
        if (text.size() > kLongestRecording) {
            (void)::close(fd);
            return RecordingText{std::nullopt, "the recording " + quotedPath(path) +
                                                   " is longer than 16 MiB, more than any run of the game takes"};
        }
    }
    (void)::close(fd);
    return RecordingText{std::move(text), {}};
}

ParsedRecording readRecordingFile(const std::string& path, std::string_view program) {
    RecordingText read = readRecordingText(path);
    if (!read.text) {
        return ParsedRecording{std::nullopt, std::move(read.error)};
    }
    return parseRecording(std::move(*read.text), program, path);
}

}  // namespace kavelmir
