#pragma once
// One line of a recording's body, read and written here only: a key the
// game took, or a mark among the keys that the game itself writes.
//
//   B, Space, F1, ...      a key, by its name (console/key_names.hpp)
//   [name]                 the keys after it, to their Enter or Esc, are a
//                          name typed for the high-score table
//   game 2                 the keys and checks from here on are game 2's
//   check 8c0e5d0b3f7a11e2 the game's digest at this point of its play

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace kavelmir {

struct RecordedStep {
    enum class Kind : std::uint8_t { key, nameEntry, game, check };
    Kind kind = Kind::key;
    Key key;                  // for a key
    std::uint64_t value = 0;  // the game's number, or the check's digest
    int line = 0;             // where it stands in its file, from 1

    [[nodiscard]] static RecordedStep ofKey(Key pressed) { return {Kind::key, pressed, 0, 0}; }
    [[nodiscard]] static RecordedStep ofMark(Kind kind, std::uint64_t value = 0) { return {kind, Key{}, value, 0}; }
};

// The step's line, without its newline.
[[nodiscard]] std::string recordedStepLine(const RecordedStep& step);

// The step a line holds (its `line` left 0), or nothing for a line that is
// none. `withMarks` false reads the keys and the name mark only, as the first
// format has them.
[[nodiscard]] std::optional<RecordedStep> recordedStepFrom(std::string_view line, bool withMarks = true);

}  // namespace kavelmir
