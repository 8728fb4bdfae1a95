/*
 * Turns recorded steps into lines of text and back. Writing picks the form by the step's kind;
 * reading tries the name mark, then the two leads, and a key name last, so a line with a known
 * lead but a bad number is refused without being tried as a key. Both directions take their marks
 * from the same constants.
 */
#include "console/recorded_step.hpp"

#include <cstddef>

#include "console/key_names.hpp"

namespace kavelmir {

namespace {

constexpr std::string_view kNameEntryLine = "[name]";
constexpr std::string_view kGameLead = "game ";
constexpr std::string_view kCheckLead = "check ";
constexpr std::size_t kDigestDigits = 16;
constexpr std::string_view kHexDigits = "0123456789abcdef";

std::optional<std::uint64_t> gameNumber(std::string_view text) {
    // 1 to 999999999: no sign, no leading zero.
    if (text.empty() || text.size() > 9 || text[0] == '0') {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // At most nine digits get here, so this cannot overflow. "42" takes the number from 0 to 4
        // to 42.
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

// Accepts exactly the form digestText writes, leading zeros included; an upper-case "A" is not
// among kHexDigits and refuses the whole text.
std::optional<std::uint64_t> digest(std::string_view text) {
    if (text.size() != kDigestDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const std::size_t digit = kHexDigits.find(c);
        if (digit == std::string_view::npos) {
            return std::nullopt;
        }
        // Sixteen digits of four bits fill the 64 bits exactly, so no digit is shifted out.
        value = (value << 4U) | digit;
    }
    return value;
}

std::string digestText(std::uint64_t value) {
    std::string text(kDigestDigits, '0');
    // Fills from the right, lowest four bits first; the test comes before the decrement, so index
    // 0 is still written. 0x1f gives fourteen zeros, then "1f".
    for (std::size_t i = kDigestDigits; i-- > 0; value >>= 4U) {
        text[i] = kHexDigits[value & 0xFU];
    }
    return text;
}

}  // namespace

std::string recordedStepLine(const RecordedStep& step) {
    switch (step.kind) {
    case RecordedStep::Kind::key: return keyName(step.key);
    case RecordedStep::Kind::nameEntry: return std::string(kNameEntryLine);
    case RecordedStep::Kind::game: return std::string(kGameLead) + std::to_string(step.value);
    case RecordedStep::Kind::check: return std::string(kCheckLead) + digestText(step.value);
    }
    return {};
}

std::optional<RecordedStep> recordedStepFrom(std::string_view line, bool withMarks) {
    if (line == kNameEntryLine) {
        return RecordedStep::ofMark(RecordedStep::Kind::nameEntry);
    }
    if (withMarks && line.starts_with(kGameLead)) {
        if (const std::optional<std::uint64_t> number = gameNumber(line.substr(kGameLead.size()))) {
            return RecordedStep::ofMark(RecordedStep::Kind::game, *number);
        }
        return std::nullopt;
    }
    if (withMarks && line.starts_with(kCheckLead)) {
        if (const std::optional<std::uint64_t> value = digest(line.substr(kCheckLead.size()))) {
            return RecordedStep::ofMark(RecordedStep::Kind::check, *value);
        }
        return std::nullopt;
    }
    if (const std::optional<Key> key = keyFromName(line)) {
        return RecordedStep::ofKey(*key);
    }
    return std::nullopt;
}

}  // namespace kavelmir
