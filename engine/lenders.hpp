#pragma once

namespace kavelmir {
struct RunContext;

// The loan shark and then the bank, on a day spent at home.
void visitLenders(RunContext& run);

}  // namespace kavelmir
