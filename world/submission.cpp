#include "world/submission.hpp"

#include <charconv>

#include "console/recorded_step.hpp"
#include "engine/recording/recording.hpp"
#include "world/secrets.hpp"

namespace kavelmir::world {
namespace {

std::string lineReason(int line, std::string_view why) {
    return std::string(kSubmissionFileName) + ":" + std::to_string(line) + ": " + std::string(why);
}

// The value of the header line `word VALUE` among the first lines, if any.
std::optional<std::string_view> headerValue(std::string_view text, std::string_view word) {
    std::size_t start = 0;
    for (int line = 0; line < 5 && start < text.size(); ++line) {
        const std::size_t end = text.find('\n', start);
        const std::string_view row = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (row.size() > word.size() && row.substr(0, word.size()) == word && row[word.size()] == ' ') {
            return row.substr(word.size() + 1);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

InspectedSubmission inspectSubmission(std::string_view text) {
    int line = 1;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
        } else if (c < ' ' || c > '~') {
            return {std::nullopt, lineReason(line, "a byte no recording holds")};
        }
    }
    const auto program = headerValue(text, "program");
    if (!text.starts_with("recording format ") || !program) {
        return {std::nullopt, lineReason(1, "not a recording of a game")};
    }
    const std::string_view name = program->substr(0, program->find(' '));
    if (name != "kavelmir" && name != "gravolta") {
        return {std::nullopt, lineReason(2, "a recording of another program")};
    }
    Submission submission;
    submission.edition = name;
    const std::optional<std::string_view> rules = headerValue(text, "rules");
    if (rules) {
        const auto [end, fault] = std::from_chars(rules->data(), rules->data() + rules->size(), submission.rules);
        if (fault != std::errc{} || end != rules->data() + rules->size() || submission.rules < 1) {
            return {std::nullopt, lineReason(3, "a bad rules version")};
        }
    }
    const std::optional<std::string_view> seed = headerValue(text, "seed");
    const std::optional<Seed> parsedSeed = seed ? parseSeed(*seed) : std::nullopt;
    if (!parsedSeed) {
        return {std::nullopt, lineReason(rules ? 4 : 3, "no seed a game starts from")};
    }
    submission.seed = seedText(*parsedSeed);
    // A recording of this build's rules is read whole here, so that a
    // damaged one is refused at once with its line; one of other rules waits
    // for a worker of those rules, which reads it.
    std::size_t bodyStart = 0;
    bool marks = true;
    if (submission.rules == kRulesVersion) {
        ParsedRecording parsed = parseRecording(std::string(text), name, kSubmissionFileName);
        if (!parsed.recording) {
            return {std::nullopt, parsed.error};
        }
        bodyStart = parsed.recording->bodyStart;
        marks = parsed.recording->header.format >= 2;
    } else {
        const std::size_t date = text.find("\ndate ");
        bodyStart = date == std::string_view::npos ? text.size() : text.find('\n', date + 1);
        bodyStart = bodyStart == std::string_view::npos ? text.size() : bodyStart + 1;
    }
    // The keys of game 1 (a first-format recording has no game lines: all
    // of it), without the checks, which follow from the keys, and without
    // the name typed for the table, which changes no score.
    std::string keys = submission.seed + "\n";
    bool inName = false;
    std::string_view body = text.substr(bodyStart);
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view row = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        const std::optional<RecordedStep> step = recordedStepFrom(row, marks);
        if (!step) {
            keys += row;  // a line of other rules, as it stands
            keys += '\n';
            continue;
        }
        if (step->kind == RecordedStep::Kind::game && step->value > 1) {
            break;
        }
        if (step->kind == RecordedStep::Kind::nameEntry) {
            inName = true;
            continue;
        }
        if (step->kind != RecordedStep::Kind::key) {
            continue;
        }
        const std::string key = recordedStepLine(*step);
        if (inName) {
            inName = key != "Enter" && key != "Esc";
            continue;
        }
        keys += key;
        keys += '\n';
    }
    submission.keysDigest = sha256(keys);
    return {std::move(submission), {}};
}

}  // namespace kavelmir::world
