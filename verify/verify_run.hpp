#pragma once
// The verification of a recording by one program, with the theme it links:
// what verify.hpp offers for either program, and what --verify runs. It
// needs no device of its own: the console, opened for a verification,
// hands the device nothing.

#include <string>
#include <string_view>

#include "verify/verify.hpp"

namespace kavelmir {

struct Theme;

// Verifies `text` as a recording of `program`, played in `theme`'s words; a
// recording of another program is refused. The text is the replay's own
// from then on: a recording is held once.
[[nodiscard]] Verification verifyRecordingOf(std::string text, std::string_view fileName, std::string_view program,
                                             const Theme& theme);

}  // namespace kavelmir
