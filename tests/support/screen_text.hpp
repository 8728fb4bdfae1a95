#pragma once
// Reading the console's screen back in tests, and writing down the rows a test
// expects in the same form: rows as text (box characters as UTF-8, like the
// reference screens), cells as stored (code-page-437 bytes) and cells' colours
// as "fb" pairs separated by blanks.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/frame.hpp"

namespace kavelmir {

// Row `row` (1..25) of `frame` as UTF-8 text.
[[nodiscard]] std::string rowText(const Frame& frame, int row);
// Row `row` of the live console screen.
[[nodiscard]] std::string screenRow(int row);
// Whether row `row` of `frame` holds `text` somewhere.
[[nodiscard]] bool rowShows(const Frame& frame, int row, std::string_view text);
// Whether one of the message rows below the panel (19 to 25) holds `text`.
[[nodiscard]] bool showsBelowPanel(const Frame& frame, std::string_view text);
// Whether some row of the live console screen holds `text`.
[[nodiscard]] bool screenShows(std::string_view text);
// One cell of the live console screen.
[[nodiscard]] const Cell& screenCell(int row, int column);
// `width` cells of `row` from `column` on, as stored; no further than the
// row's end.
[[nodiscard]] std::string cellText(const Frame& frame, int row, int column, int width);
[[nodiscard]] std::string cellText(int row, int column, int width);  // of the live screen

// "fb" with a trailing "*" when blinking, as the reference screens write it.
[[nodiscard]] std::string colourCode(Attribute attr);
// The colours of one row.
[[nodiscard]] std::string rowColours(const Frame& frame, int row);
// The colours of `width` cells of `row` from `column` on.
[[nodiscard]] std::string cellColours(const Frame& frame, int row, int column, int width);
[[nodiscard]] std::string cellColours(int row, int column, int width);  // of the live screen

// A whole row holding `text` from `column` on and blanks elsewhere, as
// rowText and screenRow give it.
[[nodiscard]] std::string paddedRow(std::string_view text, int column = 1);
// A whole row holding each text at its column and blanks elsewhere.
[[nodiscard]] std::string paddedRow(std::initializer_list<std::pair<int, std::string_view>> pieces);
// Colours written as runs: {{"07", 3}, {"57", 2}} is "07 07 07 57 57".
[[nodiscard]] std::string colourRuns(const std::vector<std::pair<std::string, int>>& runs);

}  // namespace kavelmir
