#include "apps/web_program.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>

#include "engine/main_loop.hpp"

namespace kavelmir {

namespace {

// clang-format off
EM_JS(int, kavelmir_page_random_state, (), { return Module.kavelmirPage.randomState(); });
// clang-format on

// The random state a test page asks the game to start from (?random=N)
// instead of the seeding from the clock; nothing on an ordinary page.
std::optional<std::uint32_t> startingRandomState() {
    const int state = kavelmir_page_random_state();
    if (state < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(state);
}

}  // namespace

int runWebProgram(const Theme& theme) {
    RunSettings settings;
    settings.randomState = startingRandomState();
    const int status = runProgram(theme, settings);
    // The game's waits kept the page's runtime alive; the end of the game is
    // the end of the program, and the page is told so.
    emscripten_force_exit(status);
    return status;
}

}  // namespace kavelmir
