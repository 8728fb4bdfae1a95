#pragma once
// Keys as a recording writes them, one to a line: a printable character as
// itself ("B", "7", "$"), every other key by its name ("Space", "Enter",
// "Esc", "Backspace", "Tab", "Ctrl+A", "Up", "F1", ...). A name is never a
// single character, so a line is read back without doubt.

#include <optional>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace kavelmir {

// The line for `key`; every key but "no key" has one.
[[nodiscard]] std::string keyName(Key key);

// The key a line names; nothing for a line that names no key.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

}  // namespace kavelmir
