#pragma once

namespace kavelmir {

struct RunContext;

// The title screen shown once, before the first game of a run.
void showIntro(const RunContext& run);

}  // namespace kavelmir
