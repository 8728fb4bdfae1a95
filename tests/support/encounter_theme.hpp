#pragma once
// A theme of the tests' own for the encounters, so that their screens can be
// checked word for word whatever the shipped themes say. Most texts follow the
// street-market wording; the rest are written here, with the same lengths.

#include "themes/theme.hpp"

namespace kavelmir {

[[nodiscard]] const Theme& encounterTheme();

}  // namespace kavelmir
