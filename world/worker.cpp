/*
 * Runs the loop of a verifying worker: announce itself, lease a batch, replay each recording in a
 * child process, and write the outcomes in one transaction. The outcome crosses from child to
 * parent as JSON, written by outcomeText and read by outcomeFromText. A database failure drops the
 * connection and starts over with a new one; a signal only sets a flag, which the loops look at
 * between batches.
 */
#include "world/worker.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "world/secrets.hpp"
#include "world/text.hpp"

namespace kavelmir::world {
namespace {

using nlohmann::json;

// The handler does nothing but set this flag, as little else is allowed inside a signal handler.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askStop(int /*signal*/) { stopAsked = 1; }

// Constructing it makes the connection listen on the channel. The body can be empty because the
// arrival alone ends the wait, and claimJobs then looks for work itself.
class Wake final : public pqxx::notification_receiver {
public:
    explicit Wake(pqxx::connection_base& connection) : pqxx::notification_receiver(connection, kQueueChannel) {}
    void operator()(const std::string& /*payload*/, int /*backend*/) override {}
};

std::string workerName(const WorkerOptions& options) {
    if (!options.name.empty()) {
        return options.name;
    }
    char host[256] = {};
    // One byte less than the zeroed buffer, so that a cut host name still ends in a null.
    gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(getpid());
}

// A batch of jobs: each replay in its child, then every result and its
// job's completion in one transaction, so that a worker that dies on the way
// leaves its whole batch to be taken again after the lease, none of it done.
void verifyJobs(pqxx::connection& connection, const std::vector<Job>& jobs, const std::string& token,
                const std::string& name, const WorkerOptions& options, const Replay& replay) {
    std::vector<Outcome> outcomes;
    outcomes.reserve(jobs.size());
    for (const Job& job : jobs) {
        const IsolatedResult result = runIsolated([&] { return outcomeText(replay(job.recording)); }, options.limits);
        Outcome outcome;
        if (result.output) {
            outcome = outcomeFromText(*result.output);
        } else {
            // `verified` stays false here, so completeJob records the run as rejected with this
            // reason.
            outcome.reason = result.failure;
        }
        outcomes.push_back(std::move(outcome));
    }
    // Opened only after all replays, so no transaction stays open while they run.
    pqxx::work work{connection};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // A lost lease is no exception, so the rest of the batch is still committed.
        if (!completeJob(work, jobs[i].run, token, outcomes[i], name)) {
            std::fprintf(stderr, "kavelmir-world: run %lld: its lease ran out before it was done; left to another\n",
                         static_cast<long long>(jobs[i].run));
        }
    }
    work.commit();
}

}  // namespace

std::string outcomeText(const Outcome& outcome) {
    json value{{"verified", outcome.verified},
               {"reason", outcome.reason},
               {"end", outcome.end},
               {"first_game", outcome.firstGame}};
    value["net_worth"] = outcome.netWorth ? json(*outcome.netWorth) : json(nullptr);
    value["dead"] = outcome.dead ? json(*outcome.dead) : json(nullptr);
    value["name"] = outcome.name ? json(*outcome.name) : json(nullptr);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Outcome outcomeFromText(const std::string& text) {
    // With exceptions off, broken text parses to a discarded value, which is no object and so ends
    // as an unverified outcome.
    const json value = json::parse(text, nullptr, false);
    Outcome outcome;
    if (!value.is_object()) {
        outcome.reason = "the replay gave no answer that could be read";
        return outcome;
    }
    outcome.verified = value.value("verified", false);
    outcome.reason = value.value("reason", std::string());
    outcome.end = value.value("end", std::string());
    outcome.firstGame = value.value("first_game", false);
    if (value.contains("net_worth") && value["net_worth"].is_number_integer()) {
        outcome.netWorth = value["net_worth"].get<std::int32_t>();
    }
    if (value.contains("dead") && value["dead"].is_boolean()) {
        outcome.dead = value["dead"].get<bool>();
    }
    if (value.contains("name") && value["name"].is_string()) {
        outcome.name = value["name"].get<std::string>();
    }
    return outcome;
}

int runWorker(const WorkerOptions& options, int rules, const Replay& replay) {
    std::signal(SIGINT, askStop);
    std::signal(SIGTERM, askStop);
    const std::string name = workerName(options);
    // The random part differs at each start, so a restarted worker of the same name cannot
    // complete its predecessor's leases.
    const std::string token = name + ":" + hexText(randomBytes(8));
    const auto wake = std::max(options.wake, std::chrono::seconds{1});
    bool said = false;
    while (stopAsked == 0) {
        try {
            pqxx::connection connection{options.database};
            Wake woken{connection};
            if (!said) {
                std::printf("kavelmir-world: worker %s verifies rules %d\n", loggedText(name).c_str(), rules);
                std::fflush(stdout);
                said = true;
            }
            // The clock's zero makes the first announcement due at once in practice, and again
            // after each reconnection.
            auto announced = std::chrono::steady_clock::time_point{};
            while (stopAsked == 0) {
                if (std::chrono::steady_clock::now() - announced > std::chrono::seconds{10}) {
                    pqxx::work work{connection};
                    announceWorker(work, name, rules);
                    work.commit();
                    announced = std::chrono::steady_clock::now();
                }
                std::vector<Job> jobs;
                {
                    // The lease is committed before any replay starts, and the block ends this
                    // transaction because a connection can hold only one at a time.
                    pqxx::work work{connection};
                    jobs = claimJobs(work, rules, token, options.leaseSeconds, options.batch);
                    work.commit();
                }
                if (jobs.empty()) {
                    // The timeout matters even with notifications: a lease that runs out announces
                    // nothing, so only another look finds that run.
                    connection.await_notification(wake.count(), 0);
                    continue;
                }
                verifyJobs(connection, jobs, token, name, options, replay);
            }
            // Reached only after a stop was asked for. If this fails, the row simply ages out of
            // runView's one-minute window.
            pqxx::work work{connection};
            retireWorker(work, name);
            work.commit();
        } catch (const pqxx::failure& fault) {
            std::fprintf(stderr, "kavelmir-world: worker %s: database: %s\n", loggedText(name).c_str(),
                         loggedText(fault.what(), 300).c_str());
            // Keeps a database that is down from being tried in a tight loop.
            std::this_thread::sleep_for(std::chrono::seconds{1});
        }
    }
    return 0;
}

}  // namespace kavelmir::world
