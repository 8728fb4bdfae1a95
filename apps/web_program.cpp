#include "apps/web_program.hpp"

#include "console/browser/page.hpp"
#include "engine/main_loop.hpp"

namespace kavelmir {

int runWebProgram(const Theme& theme) {
    RunSettings settings;
    settings.randomState = browser::startingRandomState();
    return runProgram(theme, settings);
}

}  // namespace kavelmir
