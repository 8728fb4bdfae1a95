/*
 * Holds the SQL for a run's whole life: submitRun stores a recording, claimJobs leases it to a
 * worker, completeJob settles whether it counts, and runView, board and storedRecording read it
 * back. The functions that take a pqxx::work leave the commit to their caller, so several calls
 * can stand or fall together; migrate commits its own. A day stays open until one hour after its
 * UTC end, and submissions, held-back recordings and boards all measure it with the same two
 * macros. Races between clients or workers are settled in the database, by conflicts, row locks
 * and advisory locks.
 */
#include "world/store.hpp"

#include <algorithm>

#include "world/migrations.hpp"
#include "world/secrets.hpp"

namespace kavelmir::world {
namespace {

// The advisory lock that lets one migrate step at a time look at the schema.
constexpr std::int64_t kMigrationLock = 0x6b61'7665'6c6d'6972;
// The first key of the locks that put one player's completions in a row.
constexpr int kPlayerLock = 26;

// SQL for the moment a day closes: the end of its UTC day plus the hour of
// grace.
#define KAVELMIR_DAY_CLOSES(day) "((" day " + 1)::timestamp + interval '1 hour')"
// PostgreSQL's now() is the start of the transaction, so every use within one transaction means
// the same moment, even across midnight. The conversion gives a timestamp without zone, which
// compares directly with the closing time above.
#define KAVELMIR_UTC_NOW "(now() AT TIME ZONE 'UTC')"

// The null test has to come first, because reading a null field as a std::string throws.
std::optional<std::string> optionalText(const pqxx::field& field) {
    if (field.is_null()) {
        return std::nullopt;
    }
    return field.as<std::string>();
}

// A parameter that may be SQL's NULL: libpqxx takes a null pointer as one.
const char* orNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

// The lock lasts until the commit, so a second migrator waits here and then finds the versions
// recorded. An exception in any migration rolls back the whole step, earlier migrations included.
int migrate(pqxx::connection& connection) {
    pqxx::work work{connection};
    // Taken before the table is created, since two sessions running CREATE TABLE IF NOT EXISTS at
    // once can still collide.
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    work.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version integer PRIMARY KEY, name text NOT NULL, applied timestamptz NOT NULL DEFAULT now())");
    int applied = 0;
    for (const Migration& migration : migrations()) {
        // Only the version decides: editing the SQL of a migration already applied has no effect
        // on that database.
        if (!work.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", migration.version).empty()) {
            continue;
        }
        work.exec(std::string(migration.sql));
        work.exec_params("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)", migration.version,
                         std::string(migration.name));
        ++applied;
    }
    work.commit();
    return applied;
}

// Runs outside a transaction block, as one round trip is enough. A lost connection shows as an
// exception from libpqxx, not as false.
bool databaseAnswers(pqxx::connection& connection) {
    pqxx::nontransaction work{connection};
    return work.exec("SELECT 1").size() == 1;
}

// ON CONFLICT names no target, so a clash with any unique constraint gives no row instead of an
// error, which would have aborted the caller's transaction. The digest is raw bytes and travels as
// hex text that decode turns back into bytea.
std::optional<Player> claimPlayer(pqxx::work& work, const std::string& name, const std::string& secretDigest) {
    const pqxx::result rows = work.exec_params(
        "INSERT INTO players (name, secret_digest) VALUES ($1, decode($2, 'hex')) ON CONFLICT DO NOTHING "
        "RETURNING id",
        name, hexText(secretDigest));
    if (rows.empty()) {
        return std::nullopt;
    }
    return Player{rows[0][0].as<std::int64_t>(), name};
}

std::optional<Player> playerBySecret(pqxx::work& work, const std::string& secretDigest) {
    const pqxx::result rows =
        work.exec_params("SELECT id, name FROM players WHERE secret_digest = decode($1, 'hex')", hexText(secretDigest));
    if (rows.empty()) {
        return std::nullopt;
    }
    return Player{rows[0][0].as<std::int64_t>(), rows[0][1].as<std::string>()};
}

// Reads the day's row and, when there is none, offers `drawn` as its seed. For 2026-12-26 the
// closing time is that day plus one, at midnight, plus an hour: 2026-12-27T01:00:00Z.
Today today(pqxx::work& work, const std::string& edition, const std::string& drawn) {
    static const std::string select =
        "SELECT day::text, seed, to_char(" KAVELMIR_DAY_CLOSES("day") ", 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
        "FROM days WHERE edition = $1 AND day = " KAVELMIR_UTC_NOW "::date";
    pqxx::result rows = work.exec_params(select, edition);
    if (rows.empty()) {
        work.exec_params("INSERT INTO days (edition, day, seed) VALUES ($1, " KAVELMIR_UTC_NOW
                         "::date, $2) ON CONFLICT DO NOTHING",
                         edition, drawn);
        // Read again instead of returning `drawn`: when two requests insert at once, the loser's
        // insert does nothing, and both must answer with the seed that was stored.
        rows = work.exec_params(select, edition);
    }
    return {rows[0][0].as<std::string>(), rows[0][1].as<std::string>(), rows[0][2].as<std::string>()};
}

// In the hour after midnight two days are open, and the seed picks the one the run counts on; the
// later day wins if both have that seed. Without a match the subquery gives NULL and the run is
// stored with no day, which completeJob later turns into a reason not to count it.
Submitted submitRun(pqxx::work& work, std::int64_t player, const Submission& submission, const std::string& text) {
    const std::string digest = hexText(sha256(text));
    // The day it counts on: the one whose seed it plays, still open now.
    const pqxx::result rows = work.exec_params(
        "INSERT INTO runs (player_id, edition, rules, recording, recording_digest, seed, keys_digest, day) "
        "VALUES ($1, $2, $3, $4, decode($5, 'hex'), $6, decode($7, 'hex'), "
        " (SELECT day FROM days WHERE edition = $2 AND seed = $6 AND day <= " KAVELMIR_UTC_NOW
        "::date AND " KAVELMIR_UTC_NOW " < " KAVELMIR_DAY_CLOSES("day") " ORDER BY day DESC LIMIT 1)) "
        "ON CONFLICT (recording_digest) DO NOTHING RETURNING id",
        player, submission.edition, submission.rules, text, digest, submission.seed,
        hexText(submission.keysDigest));
    if (!rows.empty()) {
        // PostgreSQL delivers the notification at commit, so a woken worker can already see the
        // row. The function is used because a plain NOTIFY statement takes no parameters.
        work.exec_params("SELECT pg_notify($1, $2)", std::string(kQueueChannel), std::to_string(submission.rules));
        return {rows[0][0].as<std::int64_t>(), false};
    }
    // The conflict means that these exact bytes are already stored, so the first run's id is
    // returned and no worker is woken. exec_params1 throws unless it finds exactly one row.
    const pqxx::row same =
        work.exec_params1("SELECT id, player_id FROM runs WHERE recording_digest = decode($1, 'hex')", digest);
    return {same[0].as<std::int64_t>(), same[1].as<std::int64_t>() != player};
}

// The place is one more than the number of counted runs of that edition and day that rank ahead,
// with the lower id winning ties. With 500 (id 3), 500 (id 7) and 400 (id 9), run 7 has one ahead
// and gets place 2. This must stay the same order as board uses.
std::optional<RunView> runView(pqxx::work& work, std::int64_t run) {
    const pqxx::result rows = work.exec_params(
        "SELECT r.id, r.edition, r.state, r.reason, r.rules, r.net_worth, r.dead, r.ending, p.name, r.typed_name, "
        " r.day::text, r.counted, "
        " CASE WHEN r.counted THEN 1 + (SELECT count(*) FROM runs o WHERE o.counted AND o.edition = r.edition "
        "  AND o.day = r.day AND (o.net_worth > r.net_worth OR (o.net_worth = r.net_worth AND o.id < r.id))) END, "
        " EXISTS (SELECT 1 FROM workers w WHERE w.rules = r.rules AND w.seen > now() - interval '1 minute') "
        "FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = $1",
        run);
    if (rows.empty()) {
        return std::nullopt;
    }
    // Fields are read by position, so a change to the SELECT list has to be matched here.
    const pqxx::row row = rows[0];
    RunView view;
    view.run = row[0].as<std::int64_t>();
    view.edition = row[1].as<std::string>();
    view.state = row[2].as<std::string>();
    view.reason = optionalText(row[3]);
    view.rules = row[4].as<int>();
    if (!row[5].is_null()) {
        view.netWorth = row[5].as<std::int32_t>();
    }
    if (!row[6].is_null()) {
        view.dead = row[6].as<bool>();
    }
    view.end = optionalText(row[7]);
    view.player = row[8].as<std::string>();
    view.name = optionalText(row[9]);
    view.day = optionalText(row[10]);
    view.counted = row[11].as<bool>();
    // The CASE has no ELSE, so a run that is not counted yields NULL and has no place.
    if (!row[12].is_null()) {
        view.place = row[12].as<std::int64_t>();
    }
    view.workerForRules = row[13].as<bool>();
    return view;
}

// The text is returned even while the day is open; acting on `open` is left to the caller.
std::optional<StoredRecording> storedRecording(pqxx::work& work, std::int64_t run) {
    // A run of no day is held back as long as a run of the day it arrived on.
    const pqxx::result rows = work.exec_params(
        "SELECT recording, player_id, " KAVELMIR_UTC_NOW
        " < " KAVELMIR_DAY_CLOSES("coalesce(day, (arrived AT TIME ZONE 'UTC')::date)") " FROM runs WHERE id = $1",
        run);
    if (rows.empty()) {
        return std::nullopt;
    }
    return StoredRecording{rows[0][0].as<std::string>(), rows[0][1].as<std::int64_t>(), rows[0][2].as<bool>()};
}

// Without a day the list spans all days and `open` stays false. A place here is the position in
// the list, so in the list of all days it can differ from the place runView gives within one day.
Board board(pqxx::work& work, const std::string& edition, const std::string& day) {
    Board result;
    pqxx::result rows;
    if (day.empty()) {
        rows = work.exec_params(
            "SELECT r.id, p.name, r.net_worth, r.dead, r.day::text FROM runs r JOIN players p ON p.id = r.player_id "
            "WHERE r.counted AND r.edition = $1 ORDER BY r.net_worth DESC, r.id LIMIT $2",
            edition, kLongestBoard);
    } else {
        // Worked out from the date alone, so a day without a row in days gets an answer too; text
        // that is no date makes the cast throw.
        result.open =
            work.exec_params1("SELECT " KAVELMIR_UTC_NOW " < " KAVELMIR_DAY_CLOSES("$1::date"), day)[0].as<bool>();
        rows = work.exec_params(
            "SELECT r.id, p.name, r.net_worth, r.dead, r.day::text FROM runs r JOIN players p ON p.id = r.player_id "
            "WHERE r.counted AND r.edition = $1 AND r.day = $2::date ORDER BY r.net_worth DESC, r.id LIMIT $3",
            edition, day, kLongestBoard);
    }
    std::int64_t place = 0;
    for (const pqxx::row& row : rows) {
        result.entries.push_back(BoardEntry{++place, row[1].as<std::string>(), row[2].as<std::int32_t>(),
                                            row[3].as<bool>(), row[0].as<std::int64_t>(), row[4].as<std::string>()});
    }
    return result;
}

// The row is keyed by name, so repeated calls only refresh `seen`, which runView requires to be
// under a minute old.
void announceWorker(pqxx::work& work, const std::string& worker, int rules) {
    work.exec_params(
        "INSERT INTO workers (name, rules) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET rules = $2, seen = now()",
        worker, rules);
}

// Lets runView stop counting this worker at once instead of after a minute.
void retireWorker(pqxx::work& work, const std::string& worker) {
    work.exec_params("DELETE FROM workers WHERE name = $1", worker);
}

// SKIP LOCKED passes over rows another worker is claiming, so two claims at once neither wait nor
// share a run. The state stays 'queued' and only the lease marks a run as taken: with 60 seconds
// from 12:00:00 it can be claimed again after 12:01:00. The caller must commit before replaying,
// or the lease stays invisible and the rows stay locked.
std::vector<Job> claimJobs(pqxx::work& work, int rules, const std::string& token, int leaseSeconds, int most) {
    const pqxx::result rows = work.exec_params(
        "UPDATE runs SET lease_token = $2, lease_until = now() + make_interval(secs => $3), attempts = attempts + 1 "
        "WHERE id IN (SELECT id FROM runs WHERE state = 'queued' AND rules = $1 "
        " AND (lease_until IS NULL OR lease_until < now()) ORDER BY id LIMIT $4 FOR UPDATE SKIP LOCKED) "
        "RETURNING id, recording",
        rules, token, leaseSeconds, most);
    std::vector<Job> jobs;
    for (const pqxx::row& row : rows) {
        jobs.push_back(Job{row[0].as<std::int64_t>(), row[1].as<std::string>()});
    }
    // RETURNING promises no order, so the oldest-first order of the subquery is restored here.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.run < b.run; });
    return jobs;
}

bool completeJob(pqxx::work& work, std::int64_t run, const std::string& token, const Outcome& outcome,
                 const std::string& worker) {
    // The token is checked, not the lease time: a late worker may still finish as long as nobody
    // else has claimed the run. The row lock keeps a new claim out until this transaction ends.
    const pqxx::result held = work.exec_params(
        "SELECT player_id FROM runs WHERE id = $1 AND state = 'queued' AND lease_token = $2 FOR UPDATE", run, token);
    if (held.empty()) {
        return false;
    }
    // One player's completions one after another, so that two workers
    // cannot both count a game of the same player and day.
    work.exec_params("SELECT pg_advisory_xact_lock($1, $2)", kPlayerLock,
                     static_cast<int>(held[0][0].as<std::int64_t>() % 2147483647));
    // Read in a statement of its own after the lock, so that under PostgreSQL's default isolation
    // it sees what the previous holder committed. A run without a day matches no other run, as
    // comparing with NULL is never true. The lock's key is the player id reduced to fit an int;
    // two ids sharing a key merely wait for each other.
    const pqxx::row facts = work.exec_params1(
        "SELECT r.day IS NOT NULL, "
        " EXISTS (SELECT 1 FROM runs o WHERE o.edition = r.edition AND o.day = r.day "
        "  AND o.keys_digest = r.keys_digest AND o.id < r.id), "
        " EXISTS (SELECT 1 FROM runs o WHERE o.edition = r.edition AND o.day = r.day "
        "  AND o.player_id = r.player_id AND o.counted) "
        "FROM runs r WHERE r.id = $1",
        run);
    const bool ofADay = facts[0].as<bool>();
    const bool copy = facts[1].as<bool>();
    const bool playedToday = facts[2].as<bool>();
    const bool ended = outcome.end == "days" || outcome.end == "killed" || outcome.end == "dare";
    std::string reason = outcome.reason;
    // The first rule that fails gives the reason, so the order matters: a player who sends a copy
    // after a counted game is told of the counted game. A reason brought by the replay itself is
    // kept.
    if (outcome.verified && reason.empty()) {
        if (!outcome.firstGame) {
            reason = "not counted: the recording holds no first game of a run";
        } else if (!ended) {
            reason = "not counted: the game did not end (it is unfinished)";
        } else if (!ofADay) {
            reason = "not counted: its seed is not the seed of a day open when it arrived";
        } else if (playedToday) {
            reason = "not counted: the player already has a counted game that day";
        } else if (copy) {
            reason = "not counted: an earlier submission of the day holds the same game";
        }
    }
    const bool counted = outcome.verified && reason.empty();
    // Leaving 'queued' is what makes a second completion return false. A run can be verified and
    // still not counted, with the reason beside it. The temporary strings behind orNull's pointers
    // live until this whole call has ended.
    work.exec_params(
        "UPDATE runs SET state = $2, reason = NULLIF($3, ''), net_worth = $4::integer, dead = $5::boolean, "
        " ending = NULLIF($6, ''), typed_name = $7, first_game = $8, counted = $9, verified = now(), "
        " lease_until = NULL WHERE id = $1",
        run, std::string(outcome.verified ? "verified" : "rejected"), reason,
        orNull(outcome.netWorth ? std::optional<std::string>(std::to_string(*outcome.netWorth)) : std::nullopt),
        orNull(outcome.dead ? std::optional<std::string>(*outcome.dead ? "true" : "false") : std::nullopt), outcome.end,
        orNull(outcome.name), outcome.firstGame, counted);
    work.exec_params("INSERT INTO verifications (run_id, worker) VALUES ($1, $2)", run, worker);
    return true;
}

}  // namespace kavelmir::world
