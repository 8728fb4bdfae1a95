#pragma once

namespace kavelmir {

// The title screen shown once, before the first game of a run.
void showIntro();

}  // namespace kavelmir
