#pragma once
// The world table's queries: every one parameterized, none built from what
// a client sent. The service's part, the workers' part and the migrations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pqxx/pqxx>

#include "world/submission.hpp"

namespace kavelmir::world {

// The channel a new submission is announced on; the payload is its rules.
inline constexpr const char* kQueueChannel = "kavelmir_world_queue";

// --- migrations (the owner role)

// Applies, under an advisory lock and in one transaction, every migration
// the database has not had; returns how many it applied.
int migrate(pqxx::connection& connection);

// --- the service

[[nodiscard]] bool databaseAnswers(pqxx::connection& connection);

struct Player {
    std::int64_t id = 0;
    std::string name;
};
// Nothing when the name is taken (whatever its case).
[[nodiscard]] std::optional<Player> claimPlayer(pqxx::work& work, const std::string& name,
                                                const std::string& secretDigest);
[[nodiscard]] std::optional<Player> playerBySecret(pqxx::work& work, const std::string& secretDigest);

struct Today {
    std::string day;     // "2026-12-26"
    std::string seed;    // "43200.25"
    std::string closes;  // "2026-12-27T01:00:00Z"
};
// Today's seed for `edition`, drawn with `drawn` when nobody asked before.
[[nodiscard]] Today today(pqxx::work& work, const std::string& edition, const std::string& drawn);

struct Submitted {
    std::int64_t run = 0;
    bool otherPlayer = false;  // those bytes were submitted by someone else
};
[[nodiscard]] Submitted submitRun(pqxx::work& work, std::int64_t player, const Submission& submission,
                                  const std::string& text);

struct RunView {
    std::int64_t run = 0;
    std::string edition;
    std::string state;
    std::optional<std::string> reason;
    int rules = 0;
    std::optional<std::int32_t> netWorth;
    std::optional<bool> dead;
    std::optional<std::string> end;
    std::string player;
    std::optional<std::string> name;
    std::optional<std::string> day;
    bool counted = false;
    std::optional<std::int64_t> place;
    bool workerForRules = true;
};
[[nodiscard]] std::optional<RunView> runView(pqxx::work& work, std::int64_t run);

struct StoredRecording {
    std::string text;
    std::int64_t player = 0;
    bool open = true;  // its day has not closed yet
};
[[nodiscard]] std::optional<StoredRecording> storedRecording(pqxx::work& work, std::int64_t run);

struct BoardEntry {
    std::int64_t place = 0;
    std::string player;
    std::int32_t netWorth = 0;
    bool dead = false;
    std::int64_t run = 0;
    std::string day;
};
struct Board {
    bool open = false;
    std::vector<BoardEntry> entries;
};
inline constexpr int kLongestBoard = 100;
// The counted games of `day` ("YYYY-MM-DD"), best first; all days when
// `day` is empty.
[[nodiscard]] Board board(pqxx::work& work, const std::string& edition, const std::string& day);

// --- the workers

void announceWorker(pqxx::work& work, const std::string& worker, int rules);
void retireWorker(pqxx::work& work, const std::string& worker);

struct Job {
    std::int64_t run = 0;
    std::string recording;
};
// Takes up to `most` queued runs of `rules` whose lease, if any, has run
// out, and leases them to `token` for `leaseSeconds`.
[[nodiscard]] std::vector<Job> claimJobs(pqxx::work& work, int rules, const std::string& token, int leaseSeconds,
                                         int most);

struct Outcome {
    bool verified = false;
    std::string reason;  // why it was rejected, or why it does not count
    std::optional<std::int32_t> netWorth;
    std::optional<bool> dead;
    std::string end;  // empty when no game was played
    std::optional<std::string> name;
    bool firstGame = false;  // the game listed is game 1 of its run
};
// Writes what the replay gave and completes the job, counting the run on its
// day's board when every rule says it counts. False, and nothing written,
// when the lease was lost to another worker.
[[nodiscard]] bool completeJob(pqxx::work& work, std::int64_t run, const std::string& token, const Outcome& outcome,
                               const std::string& worker);

}  // namespace kavelmir::world
