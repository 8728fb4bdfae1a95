#pragma once
// A verification worker: takes queued recordings of its own rules from the
// database (FOR UPDATE SKIP LOCKED, under a lease), replays each in a child
// process under limits, and writes what the replay gave in the transaction
// that completes the job. Any number of them, on any machines, share one
// queue; a job whose worker died is taken again once its lease runs out.

#include <chrono>
#include <functional>
#include <string>

#include "world/isolate.hpp"
#include "world/store.hpp"

namespace kavelmir::world {

struct WorkerOptions {
    std::string database;
    std::string name;  // how the worker is known in the database; host:pid when empty
    int leaseSeconds = 30;
    int batch = 16;
    // The longest wait for a wake-up before the queue is looked at anyway
    // (leases that ran out wake nobody). Never below a second.
    std::chrono::seconds wake{5};
    IsolationLimits limits;
};

// What the verifier made of a recording. Called in the child process only.
using Replay = std::function<Outcome(const std::string& recording)>;

// Outcome as the child sends it to the worker, and back.
[[nodiscard]] std::string outcomeText(const Outcome& outcome);
[[nodiscard]] Outcome outcomeFromText(const std::string& text);

// Works the queue of `rules` until SIGINT or SIGTERM; the program's status.
int runWorker(const WorkerOptions& options, int rules, const Replay& replay);

}  // namespace kavelmir::world
