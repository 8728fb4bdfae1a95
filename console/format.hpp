#pragma once
// Pictures for amounts, number texts, reading digits, and the small text
// operations the game relies on (positions from 1, ASCII-only case changes,
// blank-only trimming, blank-padded fixed-width fields).

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelmir {

// The text a picture gives for a value ("$$##,###" and 1234 give "  $1,234").
[[nodiscard]] std::string formatted(std::string_view picture, std::int32_t value);
// Prints that text at the cursor without the fit test.
void formatUsing(std::string_view picture, std::int32_t value);

[[nodiscard]] std::string numberText(std::int32_t value);   // " 7", "-1500"
[[nodiscard]] std::string plainDigits(std::int32_t value);  // numberText without its first character
[[nodiscard]] std::string numberItem(std::int32_t value);   // numberText and one blank, printed as one piece
[[nodiscard]] double parseNumber(std::string_view digits);

[[nodiscard]] std::string upperCased(std::string_view text);
[[nodiscard]] std::string lowerCased(std::string_view text);
[[nodiscard]] std::string trimmedLeft(std::string_view text);
[[nodiscard]] std::string trimmedRight(std::string_view text);
[[nodiscard]] std::string trimmed(std::string_view text);
[[nodiscard]] std::string fixedField(std::string_view text, std::size_t width);
// Position (from 1) of the first occurrence of `needle` in `haystack`, 0 when
// it does not occur; the empty needle occurs at 1 of any non-empty haystack.
[[nodiscard]] std::size_t occursIn(std::string_view needle, std::string_view haystack);

}  // namespace kavelmir
