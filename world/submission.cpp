#include "world/submission.hpp"

#include <charconv>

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
    ParsedRecording parsed = parseRecording(text, name, kSubmissionFileName);
    if (!parsed.recording) {
        return {std::nullopt, parsed.error};
    }
    Submission submission;
    submission.edition = name;
    submission.seed = seedText(parsed.recording->header.seed);
    if (const auto rules = headerValue(text, "rules")) {
        const auto [end, fault] = std::from_chars(rules->data(), rules->data() + rules->size(), submission.rules);
        if (fault != std::errc{} || end != rules->data() + rules->size() || submission.rules < 1) {
            return {std::nullopt, lineReason(3, "the rules line names no version")};
        }
    }
    std::string keys = submission.seed + "\n";
    bool inName = false;
    for (const RecordedStep& step : parsed.recording->steps) {
        if (step.startsName()) {
            inName = true;
            continue;
        }
        if (inName) {
            const std::string key = recordingKeyLine(step.key);
            if (key == "Enter\n" || key == "Esc\n") {
                inName = false;
            }
            continue;
        }
        keys += recordingKeyLine(step.key);
    }
    submission.keysDigest = sha256(keys);
    return {std::move(submission), {}};
}

}  // namespace kavelmir::world
