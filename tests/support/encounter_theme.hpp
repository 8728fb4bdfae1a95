#pragma once
// The theme the encounter tests play: the kavelmir theme, with wording of the
// tests' own for the stops on the way, the film and the songs they check, so
// that each of those cases shows a text that names it.

#include "themes/theme.hpp"

namespace kavelmir {

[[nodiscard]] const Theme& encounterTheme();

}  // namespace kavelmir
