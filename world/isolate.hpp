#pragma once
// Running a piece of work where its faults cannot reach the caller: in a
// child process of its own, under a deadline and a memory limit, its answer
// coming back through a pipe. A crash, a limit reached or an exception is an
// answer too: one line saying what happened.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kavelmir::world {

// Whether IsolationLimits::memoryBytes is applied in this build.
extern const bool kMemoryLimitApplies;

struct IsolationLimits {
    std::chrono::milliseconds deadline{10'000};
    std::size_t memoryBytes = std::size_t{1} << 30;  // of address space; not applied under AddressSanitizer
};

struct IsolatedResult {
    std::optional<std::string> output;  // what the work returned
    std::string failure;                // why there is none: "the replay crashed (signal 11)"
};

[[nodiscard]] IsolatedResult runIsolated(const std::function<std::string()>& work, const IsolationLimits& limits);

}  // namespace kavelmir::world
