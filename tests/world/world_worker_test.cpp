// The verification workers as the programs they are: whole games of both
// editions submitted, replayed and listed with what their keys give; the
// rules of the day's board; several workers on one queue, one of them
// killed in the middle; all against the test's PostgreSQL cluster.

#include <signal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "console/key_names.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"
#include "support/whole_game.hpp"
#include "tests/world/world_suite.hpp"
#include "themes/theme.hpp"
#include "verify/verify.hpp"
#include "world/store.hpp"

namespace kavelmir::world::test {
namespace {

using nlohmann::json;

// The keys the scripted trader types in a whole game of `edition` from `seed`.
std::vector<Key> traderKeys(const std::string& edition, const std::string& seed) {
    RandomSource random;
    // The scripted game starts from the state this seed gives, so its keys fit the draws a replay
    // from the same seed will make. The seed must be one that parseSeed accepts, as the result is
    // dereferenced directly.
    seedRandom(random, seedValue(*parseSeed(seed)));
    // Every edition name other than "kavelmir" plays the Gravolta theme.
    const WholeGameRun run = playWholeGame(edition == "kavelmir" ? kKavelmirTheme : kGravoltaTheme, random.state);
    std::vector<Key> keys;
    for (const std::string& text : run.keys) {
        keys.push_back(scripted::keyFromText(text));
    }
    return keys;
}

// The run's view once a worker has verified or rejected it (or as it
// stands after `wait`).
json finished(unsigned short port, const std::string& run, std::chrono::seconds wait = std::chrono::seconds{60}) {
    const auto until = std::chrono::steady_clock::now() + wait;
    json view;
    // The view is fetched at least once, even with a wait of zero. When time runs out the last
    // view is returned still saying "queued", so it is the caller's check of the state that fails
    // and shows it.
    do {
        view = json::parse(request(port, {"GET", "/v1/runs/" + run, {}, {}, {}}).body);
        if (view["state"] != "queued") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
    } while (std::chrono::steady_clock::now() < until);
    return view;
}

// The runs of `runs` still queued.
long queued(const std::vector<std::string>& runs) {
    // Builds a PostgreSQL array literal, such as {12,13}, to pass all ids as one parameter. The
    // list's size is 1 only before the first id, which therefore gets no comma; with no runs the
    // literal is {} and the count is 0.
    std::string list = "{";
    for (const std::string& run : runs) {
        list += (list.size() > 1 ? "," : "") + run;
    }
    return std::stol(
        query("SELECT count(*) FROM runs WHERE state = 'queued' AND id = ANY($1::bigint[])", {list + "}"})[0][0]);
}

// The tests share the service and its database but start their own workers. Days, players and runs
// left by one test are still there for the next, which is why the tests choose seeds and dates
// that do not meet.
class WorldWorkers : public OneServicePerSuite {};

TEST_F(WorldWorkers, ListWholeGamesOfBothEditionsWithWhatTheirKeysGive) {
    const Process worker(workerCommand());
    for (const std::string edition : {"kavelmir", "gravolta"}) {
        SCOPED_TRACE(edition);
        const json today = json::parse(request(port(), {"GET", "/v1/daily/today?edition=" + edition, {}, {}, {}}).body);
        const std::string day = today["day"];
        // Turns the service's year-month-day into the recording's month-day-year: 2026-12-26
        // becomes 12-26-2026.
        const std::string date = day.substr(5, 2) + "-" + day.substr(8, 2) + "-" + day.substr(0, 4);
        const std::vector<Key> keys = traderKeys(edition, today["seed"]);
        const std::string recording = recordKeys(edition, std::string(today["seed"]), date, keys);
        // The expected score and end come from verifying the same recording in this process, so
        // the test holds for whatever seed the day was given.
        const Verification expected = verifyRecording(recording, "local.rec");
        ASSERT_TRUE(expected.ok) << expected.error;
        const std::string end = expected.games.at(0).end;
        // A game that merely ran out of keys would be verified but not counted, and the checks of
        // the boards below need a counted one.
        ASSERT_TRUE(end == "days" || end == "killed" || end == "dare") << end;

        const std::string secret = claimPlayer(port(), "Whole " + edition);
        const Reply queuedReply = submit(port(), secret, recording);
        // 202 says only that the recording was queued; the verdict comes later from the worker and
        // is polled for.
        ASSERT_EQ(queuedReply.status, 202) << queuedReply.body;
        const std::string run = field(queuedReply.body, "run");
        const json view = finished(port(), run);
        EXPECT_EQ(view["state"], "verified") << view.dump();
        EXPECT_EQ(view["net_worth"], expected.games[0].netWorth);
        EXPECT_EQ(view["end"], end);
        EXPECT_EQ(view["dead"], expected.games[0].dead);
        EXPECT_EQ(view["day"], day);
        EXPECT_EQ(view["counted"], true) << view.dump();
        EXPECT_EQ(view["reason"], nullptr);

        // On the day's board, in each of its forms, and back byte for byte.
        const json board =
            json::parse(request(port(), {"GET", "/v1/daily/" + day + "?edition=" + edition, {}, {}, {}}).body);
        // The run is a number in the JSON and a string here. Dumping the number gives its bare
        // digits, which can be compared with the string.
        const auto entry = std::find_if(board["entries"].begin(), board["entries"].end(),
                                        [&](const json& e) { return e["run"].dump() == run; });
        ASSERT_NE(entry, board["entries"].end()) << board.dump();
        EXPECT_EQ((*entry)["net_worth"], expected.games[0].netWorth);
        EXPECT_EQ((*entry)["player"], view["player"]);
        EXPECT_EQ((*entry)["place"], view["place"]);
        // The plain text and .sco forms are checked for the player only when the net worth is
        // above zero; the JSON board must list the game either way.
        if (expected.games[0].netWorth > 0) {
            const std::string text =
                request(port(), {"GET", "/v1/daily/" + day + "?edition=" + edition, {}, {{"Accept", "text/plain"}}, {}})
                    .body;
            EXPECT_NE(text.find(std::string(view["player"])), std::string::npos) << text;
            EXPECT_NE(text.find(date), std::string::npos) << text;
            const std::string table =
                request(port(), {"GET", "/v1/daily/" + day + ".sco?edition=" + edition, {}, {}, {}}).body;
            ASSERT_EQ(table.size(), 920U);
            EXPECT_NE(table.find(std::string(view["player"])), std::string::npos);
        }
        const json best = json::parse(request(port(), {"GET", "/v1/best?edition=" + edition, {}, {}, {}}).body);
        const auto listed = std::find_if(best["entries"].begin(), best["entries"].end(),
                                         [&](const json& e) { return e["run"].dump() == run; });
        ASSERT_NE(listed, best["entries"].end()) << best.dump();
        EXPECT_EQ((*listed)["day"], day);
        // The comparison is strict, so games of equal net worth may stand in either order.
        EXPECT_TRUE(std::is_sorted(best["entries"].begin(), best["entries"].end(),
                                   [](const json& a, const json& b) { return a["net_worth"] > b["net_worth"]; }));
        const Reply back = request(port(), {"GET", "/v1/runs/" + run + ".rec", {}, {bearer(secret)}, {}});
        EXPECT_EQ(back.status, 200);
        EXPECT_EQ(back.body, recording);

        // The same game again, one header byte changed, by someone else: a
        // copy, verified but not counted.
        std::string copy = recording;
        // Only the last digit of the year changes: a 0 becomes 1 and any other digit becomes 0, so
        // 2026 turns into 2020. The date always differs from the original's and keeps its length.
        copy.replace(copy.find(date), date.size(), date.substr(0, 9) + (date[9] == '0' ? "1" : "0"));
        const Reply copied = submit(port(), claimPlayer(port(), "Copier"), copy);
        ASSERT_EQ(copied.status, 202) << copied.body;
        const json copyView = finished(port(), field(copied.body, "run"));
        EXPECT_EQ(copyView["state"], "verified");
        EXPECT_EQ(copyView["counted"], false);
        EXPECT_NE(std::string(copyView["reason"]).find("same game"), std::string::npos) << copyView.dump();

        // One key changed: listed with what that game really gives, or
        // refused where it drifts; never with the original's score.
        std::vector<Key> changed = keys;
        std::size_t at = changed.size() / 2;
        // A key that is already S would be replaced by itself and leave the very same game, so the
        // search moves on from the middle to the first key that is something else.
        while (changed[at] == Key::character('S')) {
            ++at;
        }
        std::string edited = recording;
        std::size_t line = 0;
        // Walks the recording line by line to find where key number at stands. Lines that name no
        // key, such as the header's, are not counted. The index starts at 0 and the count at 1, so
        // the key is reached when seen is at + 1.
        for (std::size_t i = 0, seen = 0; i < edited.size(); i = edited.find('\n', i) + 1) {
            const std::string_view row = std::string_view(edited).substr(i, edited.find('\n', i) - i);
            if (keyFromName(row) && ++seen == at + 1) {
                line = i;
                edited.replace(i, row.size(), "S");
                break;
            }
        }
        // Zero is the start of the recording's first line, so it can stand for "no such key was
        // found".
        ASSERT_NE(line, 0U);
        // Whether the edited game still replays depends on what the changed key did to the later
        // ones. The local verification decides which of the two outcomes below to expect, and its
        // error must match the service's reason word for word.
        const Verification local = verifyRecording(edited, "run.rec");
        const Reply second = submit(port(), secret, edited);
        ASSERT_EQ(second.status, 202) << second.body;
        const json editedView = finished(port(), field(second.body, "run"));
        EXPECT_EQ(editedView["counted"], false);
        if (local.ok) {
            EXPECT_EQ(editedView["state"], "verified");
            EXPECT_EQ(editedView["net_worth"], local.games.at(0).netWorth);
            // Not a copy, but the player's second game of the day.
            EXPECT_NE(std::string(editedView["reason"]).find("already"), std::string::npos) << editedView.dump();
        } else {
            EXPECT_EQ(editedView["state"], "rejected");
            EXPECT_EQ(editedView["reason"], local.error);
            EXPECT_EQ(editedView["net_worth"], nullptr);
        }
    }
}

std::string endedGame(const std::string& edition, const std::string& seed);

TEST_F(WorldWorkers, CountOneGameOfAPlayerADay) {
    const Process worker(workerCommand());
    // Today's seeds made ones no other test plays, so that no game here is
    // a copy of another test's.
    for (const char* edition : {"gravolta", "kavelmir"}) {
        (void)request(port(), {"GET", std::string("/v1/daily/today?edition=") + edition, {}, {}, {}});
    }
    // The update changes only rows that exist, so today's day is asked for in both editions first.
    // The editions get different seeds, one hundredth apart.
    query(
        "UPDATE days SET seed = CASE edition WHEN 'gravolta' THEN '55555.55' ELSE '55555.56' END "
        "WHERE day = (now() AT TIME ZONE 'UTC')::date");
    const std::string seed =
        json::parse(request(port(), {"GET", "/v1/daily/today?edition=gravolta", {}, {}, {}}).body)["seed"];
    // The player's game, its second game of the day (here the same keys
    // under another header) and another player's copy of it: each under a
    // date no other test's recording has.
    const std::string ended = endedGame("gravolta", seed);
    // Works on a fresh copy of the ended game, whose date endedGame always writes as 12-26-2026.
    // The three recordings thus differ as bytes but hold the same seed and keys.
    const auto dated = [&](const char* date) {
        std::string text = ended;
        return text.replace(text.find("12-26-2026"), 10, date);
    };
    const std::string game = dated("02-01-2027");
    const std::string again = dated("02-02-2027");
    const std::string copy = dated("02-03-2027");
    const std::string secret = claimPlayer(port(), "Once a day");
    // The order matters: the game meant to count is submitted first, and the other two are then
    // judged against it.
    const Reply first = submit(port(), secret, game);
    const Reply second = submit(port(), secret, again);
    const Reply third = submit(port(), claimPlayer(port(), "Late copier"), copy);
    const json counted = finished(port(), field(first.body, "run"));
    const json notAgain = finished(port(), field(second.body, "run"));
    const json notCopied = finished(port(), field(third.body, "run"));
    EXPECT_EQ(counted["counted"], true) << counted.dump();
    for (const json& view : {notAgain, notCopied}) {
        EXPECT_EQ(view["state"], "verified");
        EXPECT_EQ(view["net_worth"], counted["net_worth"]);
        EXPECT_EQ(view["counted"], false);
    }
    // This repeat has the same keys as the counted game too, yet the reason given is the player's
    // one game a day and not the copy. The copy is the reason only for the other player.
    EXPECT_NE(std::string(notAgain["reason"]).find("already has a counted game"), std::string::npos) << notAgain.dump();
    EXPECT_NE(std::string(notCopied["reason"]).find("same game"), std::string::npos) << notCopied.dump();
    // The other edition's day is its own.
    const std::string kavelmirSeed =
        json::parse(request(port(), {"GET", "/v1/daily/today?edition=kavelmir", {}, {}, {}}).body)["seed"];
    std::string otherEdition = endedGame("kavelmir", kavelmirSeed);
    // The same player submits again on the same day and is counted, because the limit holds for
    // each edition apart.
    const Reply other = submit(port(), secret, otherEdition.replace(otherEdition.find("12-26-2026"), 10, "02-04-2027"));
    EXPECT_EQ(finished(port(), field(other.body, "run"))["counted"], true);
}

// A game of `edition` on `seed` that ends, as a recording.
std::string endedGame(const std::string& edition, const std::string& seed) {
    // The fixed date is a mark that callers search for when they want another one; changing it
    // here means changing it in their replacements too.
    return recordKeys(edition, seed, "12-26-2026", traderKeys(edition, seed));
}

TEST_F(WorldWorkers, CountOnlyGamesOfADayWhileItIsOpen) {
    const Process worker(workerCommand());
    // The date is taken from the database in UTC, the clock and zone that the other queries about
    // days use, and not from the test machine's local time.
    const std::string today = query("SELECT (now() AT TIME ZONE 'UTC')::date::text")[0][0];
    (void)request(port(), {"GET", "/v1/daily/today?edition=gravolta", {}, {}, {}});
    // Two earlier days of the edition, with seeds of their own.
    query(
        "INSERT INTO days (edition, day, seed) VALUES ('gravolta', $1::date - 1, '11.11'), "
        "('gravolta', $1::date - 2, '22.22') ON CONFLICT DO NOTHING",
        {today});
    // The seeds are read back instead of taken to be 11.11 and 22.22, since the insert leaves a
    // day that already exists with the seed it had.
    const auto seedOf = [&](int daysAgo) {
        return query("SELECT seed FROM days WHERE edition = 'gravolta' AND day = $1::date - $2::integer",
                     {today, std::to_string(daysAgo)})[0][0];
    };
    // Raises the first digit until no day in the table has the seed: if 33.33 were in use, 43.33
    // would be tried next.
    std::string noDay = "33.33";
    while (!query("SELECT 1 FROM days WHERE seed = $1", {noDay}).empty()) {
        noDay[0] = static_cast<char>(noDay[0] + 1);
    }
    struct Case {
        std::string what;
        std::string seed;
    };
    for (const Case& c : std::vector<Case>{
             {"the day before yesterday", seedOf(2)}, {"yesterday", seedOf(1)}, {"a seed of no day", noDay}}) {
        SCOPED_TRACE(c.what);
        // A new player is claimed for each case, so the limit of one game a day cannot be what
        // keeps a game from counting.
        const Reply queuedReply = submit(port(), claimPlayer(port(), "Late"), endedGame("gravolta", c.seed));
        ASSERT_EQ(queuedReply.status, 202) << queuedReply.body;
        // Yesterday is still open in the first hour of today (its grace).
        const bool inGrace =
            query("SELECT (now() AT TIME ZONE 'UTC') < $1::date + interval '1 hour'", {today})[0][0] == "t";
        const json view = finished(port(), field(queuedReply.body, "run"));
        EXPECT_EQ(view["state"], "verified");
        // What is right for yesterday's seed depends on when the test runs: at 00:30 UTC the game
        // still counts, from 01:00 on it does not.
        if (c.what == "yesterday" && inGrace) {
            EXPECT_EQ(view["counted"], true) << view.dump();
        } else {
            EXPECT_EQ(view["counted"], false) << view.dump();
            EXPECT_EQ(view["day"], nullptr);
            EXPECT_NE(std::string(view["reason"]).find("not the seed of a day open"), std::string::npos) << view.dump();
        }
    }
    // A game that ran out is verified and shown to its player, not counted.
    const std::string seed =
        json::parse(request(port(), {"GET", "/v1/daily/today?edition=gravolta", {}, {}, {}}).body)["seed"];
    std::vector<Key> keys = traderKeys("gravolta", seed);
    // Half the keys leave the game without an end. It has today's seed and a new player, so its
    // being unfinished is all that stands against counting it.
    keys.resize(keys.size() / 2);
    const Reply cut =
        submit(port(), claimPlayer(port(), "Unfinished"), recordKeys("gravolta", seed, "12-26-2026", keys));
    const json view = finished(port(), field(cut.body, "run"));
    EXPECT_EQ(view["state"], "verified");
    EXPECT_EQ(view["end"], "ran-out");
    EXPECT_EQ(view["counted"], false);
}

TEST_F(WorldWorkers, LeaveRecordingsOfOtherRulesQueued) {
    const Process worker(workerCommand());
    std::string recording = endedGame("kavelmir", "44.44");
    // The line breaks keep the match to the whole line, and the 9 characters replaced include both
    // of them.
    recording.replace(recording.find("\nrules 1\n"), 9, "\nrules 99\n");
    const Reply other = submit(port(), claimPlayer(port(), "Future rules"), recording);
    ASSERT_EQ(other.status, 202) << other.body;
    // This run is submitted after the one with rules 99. Once it is verified the worker has been
    // at the queue with the other run in it, so finding that one still queued means it was passed
    // over and not just not reached yet.
    const Reply mine = submit(port(), claimPlayer(port(), "Present rules"), endedGame("kavelmir", "44.45"));
    EXPECT_EQ(finished(port(), field(mine.body, "run"))["state"], "verified");
    const json waiting = json::parse(request(port(), {"GET", "/v1/runs/" + field(other.body, "run"), {}, {}, {}}).body);
    EXPECT_EQ(waiting["state"], "queued");
    EXPECT_NE(std::string(waiting["reason"]).find("no worker verifies rules 99"), std::string::npos) << waiting.dump();
    // No attempts means that the run was never claimed, not that it was claimed and given back.
    EXPECT_EQ(query("SELECT attempts FROM runs WHERE id = $1::bigint", {field(other.body, "run")})[0][0], "0");
}

TEST_F(WorldWorkers, CompleteAJobOnlyWhileItsLeaseIsTheirs) {
    // A run of rules no worker has, claimed by hand as a worker would.
    std::string recording = endedGame("kavelmir", "66.66");
    recording.replace(recording.find("\nrules 1\n"), 9, "\nrules 77\n");
    const Reply queuedReply = submit(port(), claimPlayer(port(), "Leased"), recording);
    ASSERT_EQ(queuedReply.status, 202) << queuedReply.body;
    const std::int64_t run = std::stoll(field(queuedReply.body, "run"));
    pqxx::connection connection{environment("WORLD_WORKER_URL")};
    // Claims runs of rules 77 under the given token, with a lease of one second. The commit is
    // needed because a pqxx transaction that is destroyed without one is rolled back, and the
    // lease with it.
    const auto claim = [&](const std::string& token) {
        pqxx::work work{connection};
        std::vector<Job> jobs = claimJobs(work, 77, token, 1, 10);
        work.commit();
        return jobs.size();
    };
    // Gives whether the completion was accepted. The token is what shows that the caller holds the
    // lease; the run's id alone is not enough.
    const auto complete = [&](const std::string& token) {
        Outcome outcome;
        outcome.reason = "test";
        pqxx::work work{connection};
        const bool done = completeJob(work, run, token, outcome, "by hand");
        work.commit();
        return done;
    };
    EXPECT_EQ(claim("slow"), 1U);
    EXPECT_EQ(claim("eager"), 0U);  // held by its lease
    // One and a half seconds outlast the lease of one, so the run can be claimed by another token
    // although nobody gave it back.
    std::this_thread::sleep_for(std::chrono::milliseconds{1500});
    EXPECT_EQ(claim("heir"), 1U);
    EXPECT_FALSE(complete("slow"));  // its lease went to another
    EXPECT_TRUE(complete("heir"));
    EXPECT_FALSE(complete("heir"));  // done once
    // Three completions were tried and one was accepted; the refused ones must not have left a row
    // of their own.
    EXPECT_EQ(query("SELECT count(*) FROM verifications WHERE run_id = $1::bigint", {std::to_string(run)})[0][0], "1");
    // A worker's role cannot change who played or what was played.
    pqxx::work work{connection};
    // The exact exception type matters: it shows that the database refused the role itself, where
    // a bad value or a broken statement would raise another one.
    EXPECT_THROW(work.exec_params("UPDATE runs SET recording = 'x', player_id = 1 WHERE id = $1", run),
                 pqxx::insufficient_privilege);
}

// `count` recordings of one short game, each with a date of its own (the
// date changes no play): as many runs for the workers.
std::vector<std::string> submitMany(unsigned short port, int count) {
    std::vector<Key> keys = traderKeys("kavelmir", "43200");
    // The first 120 keys are enough, since these runs only have to be verified, not counted, and a
    // short game replays quickly.
    keys.resize(120);
    const std::string recording = recordKeys("kavelmir", "43200", "01-01-2000", keys);
    const std::string secret = claimPlayer(port, "Many");
    // Static, so that the numbering goes on from one call to the next and no two recordings of the
    // whole program get the same date.
    static int serial = 0;
    std::vector<std::string> runs;
    for (int i = 0; i < count; ++i, ++serial) {
        const auto twoDigits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
        // There are 12 months times 28 days, or 336 dates, to a year, and no day goes past 28, so
        // each date exists in every month. Serial 0 gives 01-01-2000, 335 gives 12-28-2000, 336
        // gives 01-01-2001 and 1000 gives 05-28-2002.
        const std::string date = twoDigits(serial % 12 + 1) + "-" + twoDigits(serial / 12 % 28 + 1) + "-" +
                                 std::to_string(2000 + serial / 336);
        std::string one = recording;
        one.replace(one.find("01-01-2000"), 10, date);
        const Reply reply = submit(port, secret, one);
        if (reply.status != 202) {
            // An ASSERT macro cannot be used here, as it returns nothing from a function that must
            // return a vector. The failure is noted and the list comes back short.
            ADD_FAILURE() << reply.status << " " << reply.body;
            break;
        }
        runs.push_back(field(reply.body, "run"));
    }
    return runs;
}

// How many times each run was completed, by any worker.
std::map<std::string, int> completions(const std::vector<std::string>& runs) {
    std::map<std::string, int> counted;
    // Each run starts at zero so that one no worker completed still appears in the result;
    // otherwise the callers, who loop over the map, would never notice it.
    for (const std::string& run : runs) {
        counted[run] = 0;
    }
    for (const auto& row : query("SELECT run_id::text, count(*) FROM verifications GROUP BY run_id")) {
        // The query covers the whole table, so the runs of other tests are dropped here.
        if (counted.contains(row[0])) {
            counted[row[0]] = std::stoi(row[1]);
        }
    }
    return counted;
}

// Gives false if some run is still queued when the time is up. The queue is looked at before the
// clock in each round, so an empty queue counts as done even after the deadline. Rejected runs
// count as done too; callers who need them verified must check that themselves.
bool waitUntilDone(const std::vector<std::string>& runs, std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (queued(runs) > 0) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
    }
    return true;
}

TEST_F(WorldWorkers, ShareOneQueueAndVerifyEachRecordingOnce) {
    for (const int workers : {2, 4}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // All runs are queued before a worker starts, so there is plenty of work waiting for each
        // of them, however unevenly they start up.
        const std::vector<std::string> runs = submitMany(port(), 1000);
        ASSERT_EQ(runs.size(), 1000U);
        std::vector<std::unique_ptr<Process>> started;
        for (int i = 0; i < workers; ++i) {
            // Every worker gets a name of its own, because the check of the shares below counts
            // distinct names.
            started.push_back(std::make_unique<Process>(workerCommand({"--name=share-" + std::to_string(i)})));
        }
        ASSERT_TRUE(waitUntilDone(runs, std::chrono::seconds{240}));
        for (const auto& [run, times] : completions(runs)) {
            ASSERT_EQ(times, 1) << "run " << run;
        }
        // Every worker took its share.
        EXPECT_EQ(query("SELECT count(DISTINCT worker) FROM verifications WHERE run_id BETWEEN $1::bigint AND "
                        "$2::bigint",
                        {runs.front(), runs.back()})[0][0],
                  std::to_string(workers));
        EXPECT_EQ(query("SELECT count(*) FROM runs WHERE state = 'verified' AND id BETWEEN $1::bigint AND $2::bigint",
                        {runs.front(), runs.back()})[0][0],
                  "1000");
    }
}

TEST_F(WorldWorkers, TakeAgainTheJobsOfAKilledWorkerOnceTheirLeaseRunsOut) {
    const std::vector<std::string> runs = submitMany(port(), 400);
    // The short lease keeps the wait for its end to about two seconds, and the batch of 40 makes
    // it likely that the worker is caught with jobs in hand.
    auto first = std::make_unique<Process>(workerCommand({"--lease=2", "--batch=40", "--name=doomed"}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{60};
    // Killed while it holds a batch under its lease, not between two batches.
    const auto holding = [&runs] {
        return std::stol(query("SELECT count(*) FROM runs WHERE state = 'queued' AND lease_until > now() AND id "
                               "BETWEEN $1::bigint AND $2::bigint",
                               {runs.front(), runs.back()})[0][0]) > 0;
    };
    // Waits until at least 100 of the 400 runs are done and some queued run is under a live lease.
    // The short sleep is there so as not to miss such a moment; after 60 seconds the test goes on
    // regardless.
    while ((queued(runs) > 300 || !holding()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    // SIGKILL cannot be caught, so the worker has no chance to finish its batch or give up its
    // leases.
    first->kill(SIGKILL);
    // Counted after the kill and before the second worker starts, so it is exactly the number of
    // runs the heir must complete, the held ones included.
    const long left = queued(runs);
    ASSERT_GT(left, 0);
    const Process second(workerCommand({"--lease=2", "--name=heir"}));
    ASSERT_TRUE(waitUntilDone(runs, std::chrono::seconds{120}));
    // Exactly one completion each shows both that no job was lost with the killed worker and that
    // none it had finished was done again.
    for (const auto& [run, times] : completions(runs)) {
        ASSERT_EQ(times, 1) << "run " << run;
    }
    // The jobs the killed worker held were taken again, after their lease.
    EXPECT_GT(std::stol(query("SELECT count(*) FROM runs WHERE attempts > 1 AND id BETWEEN $1::bigint AND $2::bigint",
                              {runs.front(), runs.back()})[0][0]),
              0);
    EXPECT_EQ(std::stol(query("SELECT count(*) FROM verifications v WHERE worker = 'heir' AND run_id BETWEEN "
                              "$1::bigint AND $2::bigint",
                              {runs.front(), runs.back()})[0][0]),
              left);
}

}  // namespace
}  // namespace kavelmir::world::test
