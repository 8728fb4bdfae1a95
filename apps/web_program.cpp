#include "apps/web_program.hpp"

#include "console/browser/page.hpp"
#include "engine/main_loop.hpp"

namespace kavelmir {

int runWebProgram(const Theme& theme) { return runProgram(theme, DeviceSettings{}, browser::startingRandomState()); }

}  // namespace kavelmir
