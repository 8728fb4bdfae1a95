#pragma once
// How a program waits for the player: a key from a set, and the entry
// fields of typed amounts and names. Colours and places are the program's:
// the fields take the colours and the place they find.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key.hpp"

namespace kavelmir {

// Waits for a character key whose upper-cased character occurs in `allowed`
// and returns it upper-cased, without echo and without touching colours or
// cursor. Keys without a character never answer.
[[nodiscard]] Key waitForKeyIn(std::string_view allowed);
// Digits typed at the cursor, at most 9, in a field of 11; Enter ends it,
// Esc or nothing gives 0.
[[nodiscard]] std::int32_t readAmount();
// A name of up to 30 printable characters, trimmed; `fallback` when the
// player gives none (Esc, or only blanks).
[[nodiscard]] std::string readName(std::string_view fallback);

}  // namespace kavelmir
