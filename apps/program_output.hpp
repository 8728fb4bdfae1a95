#pragma once
// The programs' two ways of speaking outside the game: an answer on standard
// output, and a line on standard error.

#include <string>
#include <string_view>

#include "apps/options.hpp"

namespace kavelmir {

// Writes `text` to standard output; a failure to write it (a full disk, a
// closed output) is said on standard error and gives 1, else 0.
int writeAnswer(const ProgramInfo& program, const std::string& text);

// One line on standard error (errorLine).
void writeError(const ProgramInfo& program, std::string_view message, bool withUsageHint = false);

}  // namespace kavelmir
