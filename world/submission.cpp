#include "world/submission.hpp"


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
    for (int line = 0; line < 8 && start < text.size(); ++line) {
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
    if (!program) {
        return {std::nullopt, lineReason(2, "not a recording of a game (no program line)")};
    }
    const std::string_view name = program->substr(0, program->find(' '));
    if (name != "kavelmir" && name != "gravolta") {
        return {std::nullopt, lineReason(2, "a recording of another program")};
    }
    ParsedRecording parsed = parseRecording(std::string(text), name, kSubmissionFileName);
    if (!parsed.recording) {
        return {std::nullopt, parsed.error};
    }
    const Recording& recording = *parsed.recording;
    Submission submission;
    submission.edition = name;
    submission.rules = recording.header.rules;
    submission.seed = seedText(recording.header.seed);
    // The keys of game 1 (a first-format recording has no game lines: all
    // of it), without the checks, which follow from the keys, and without
    // the name typed for the table, which changes no score.
    std::string keys = submission.seed + "\n";
    bool inName = false;
    std::string_view body = std::string_view(recording.text).substr(recording.bodyStart);
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view row = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        const std::optional<RecordedStep> step = recordedStepFrom(row, recording.header.format >= 2);
        if (!step) {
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
