#include "apps/web_program.hpp"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/main_loop.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

// clang-format off
EM_JS(int, kavelmir_page_random_state, (), { return Module.kavelmirPage.randomState(); });
EM_JS(void, kavelmir_page_edition, (char* name, int size), {
    stringToUTF8(Module.kavelmirPage.edition(), name, size);
});
// clang-format on

// The random state the test page asks the game to start from instead of
// the seeding from the clock; nothing on an edition's own page.
std::optional<std::uint32_t> startingRandomState() {
    const int state = kavelmir_page_random_state();
    if (state < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(state);
}

// The edition the page names; the street market unless it names the other.
const Theme& pageTheme() {
    std::array<char, 16> name{};
    kavelmir_page_edition(name.data(), static_cast<int>(name.size()));
    return std::string_view(name.data()) == "gravolta" ? kGravoltaTheme : kKavelmirTheme;
}

}  // namespace

int runWebProgram() {
    RunSettings settings;
    settings.randomState = startingRandomState();
    const int status = runProgram(pageTheme(), settings);
    // The game's waits kept the page's runtime alive; the end of the game is
    // the end of the program, and the page is told so.
    emscripten_force_exit(status);
    return status;
}

}  // namespace kavelmir
