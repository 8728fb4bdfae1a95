#pragma once
// The texts the world table takes from outside and shows again: players'
// names, and JSON that stays inert wherever a page puts it.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kavelmir::world {

// A name as the game's name entry takes it: 1 to 30 characters of codes 32
// to 126, no blank at either end.
[[nodiscard]] bool isPlayerName(std::string_view name);

// The JSON text of `value` with `<`, `>` and `&` written as \u escapes, so
// that no stored text can close a tag or start an entity where a page
// shows it; every other byte as nlohmann writes it (control bytes escaped).
[[nodiscard]] std::string jsonText(const nlohmann::json& value);

// {"error": reason} as jsonText writes it.
[[nodiscard]] std::string errorJson(std::string_view reason);

// `text` for a log line: bytes outside 32 to 126 as '?', cut in its middle
// to at most `longest` characters.
[[nodiscard]] std::string loggedText(std::string_view text, std::size_t longest = 120);

}  // namespace kavelmir::world
