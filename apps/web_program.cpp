#include "apps/web_program.hpp"

#include <emscripten/emscripten.h>

#include "console/browser/page.hpp"
#include "engine/main_loop.hpp"

namespace kavelmir {

int runWebProgram(const Theme& theme) {
    const int status = runProgram(theme, DeviceSettings{}, browser::startingRandomState());
    // The game's waits kept the page's runtime alive; the end of the game is
    // the end of the program, and the page is told so.
    emscripten_force_exit(status);
    return status;
}

}  // namespace kavelmir
