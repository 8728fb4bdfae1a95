#pragma once
// Reading the console's screen back in tests: rows as text (box characters
// as UTF-8, like the reference screens) and cells' colours as "fb" pairs.

#include <string>

#include "console/frame.hpp"

namespace kavelmir {

// Row `row` (1..25) of `frame` as UTF-8 text.
std::string rowText(const Frame& frame, int row);
// Row `row` of the live console screen.
std::string screenRow(int row);
// "fb" with a trailing "*" when blinking, as the reference screens write it.
std::string colourCode(Attribute attr);
// The colours of one row, cells separated by blanks.
std::string rowColours(const Frame& frame, int row);

}  // namespace kavelmir
