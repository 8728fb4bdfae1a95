// The world table's service, started as the program it is, against a real
// PostgreSQL cluster: players, the day, submissions, the boards, and what an
// attacker would try. Run through with_world.sh, which makes the cluster.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "tests/world/world_suite.hpp"

namespace kavelmir::world::test {
namespace {

using nlohmann::json;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, on which the
// replace in recordingWithSeed throws std::out_of_range.
std::string keptRecording() {
    std::ifstream file(std::string(KAVELMIR_RECORDINGS_DIR) + "/kavelmir_43200.rec", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The kept recording with another seed line: another recording, as the
// service reads it, of the same keys.
std::string recordingWithSeed(const std::string& seed) {
    std::string text = keptRecording();
    // "seed 43200.00" is 13 characters, the count replaced below; the new seed may be shorter or
    // longer. Tests pass seeds of their own, so that their rows can be told apart in the shared
    // database.
    const std::size_t at = text.find("seed 43200.00");
    return text.replace(at, 13, "seed " + seed);
}

class WorldService : public OneServicePerSuite {};

TEST_F(WorldService, AnswersItsHealthAndTheDay) {
    const Reply health = request(port(), {"GET", "/v1/health", {}, {}, {}});
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(field(health.body, "database"), "ok");

    const Reply first = request(port(), {"GET", "/v1/daily/today?edition=kavelmir", {}, {}, {}});
    // Asking twice shows that the day's seed is settled once and not drawn anew for each request;
    // the look into the days table below shows that it is stored.
    const Reply again = request(port(), {"GET", "/v1/daily/today?edition=kavelmir", {}, {}, {}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, again.body);
    const std::string day = query("SELECT (now() AT TIME ZONE 'UTC')::date::text")[0][0];
    EXPECT_EQ(field(first.body, "day"), day);
    const std::string seed = field(first.body, "seed");
    // Two decimals are expected, so the point stands third from the end: in "43200.00", of size 8,
    // at index 5. The size is tested first, since a shorter text could make the unsigned index
    // wrap around.
    EXPECT_TRUE(seed.size() >= 4 && seed[seed.size() - 3] == '.') << seed;
    EXPECT_EQ(query("SELECT seed FROM days WHERE edition = 'kavelmir' AND day = $1::date", {day})[0][0], seed);
    // A day stays open for one hour into the next: 2026-12-26 closes at 2026-12-27T01:00:00Z.
    // Adding 1 to a PostgreSQL date adds a day.
    EXPECT_EQ(field(first.body, "closes"),
              query("SELECT to_char($1::date + 1, 'YYYY-MM-DD')", {day})[0][0] + "T01:00:00Z");

    // In turn: no edition, an unknown one, an unknown one beside a well-formed date, and a known
    // one in the wrong case. Each is a bad request with a reason, unlike a bad date in the path,
    // which is answered 404 further down.
    for (const char* target : {"/v1/daily/today", "/v1/daily/today?edition=other", "/v1/daily/2026-12-26?edition=x",
                               "/v1/best?edition=Kavelmir"}) {
        const Reply refused = request(port(), {"GET", target, {}, {}, {}});
        EXPECT_EQ(refused.status, 400) << target;
        EXPECT_FALSE(field(refused.body, "error").empty()) << target;
    }
}

TEST_F(WorldService, TakesNamesAsTheGameDoesAndEachOnce) {
    const std::string unique = std::to_string(getpid());
    struct Case {
        std::string body;
        int status;
    };
    // The order matters: the first case claims the name that the next two collide with. The padded
    // name is exactly 30 characters, the longest taken: with process id 4711 it is 26 times x and
    // 4 digits. The refused ones are too long, empty, edged with a space, hold a byte outside
    // printable ASCII, or are not a JSON object with a text under "name".
    const std::vector<Case> cases{
        {json{{"name", "Trader " + unique}}.dump(), 201},
        {json{{"name", "trader " + unique}}.dump(), 409},  // case ignored
        {json{{"name", "TRADER " + unique}}.dump(), 409},
        {json{{"name", std::string(30 - unique.size(), 'x') + unique}}.dump(), 201},
        {json{{"name", std::string(31, 'y')}}.dump(), 400},
        {json{{"name", ""}}.dump(), 400},
        {json{{"name", " Lead" + unique}}.dump(), 400},
        {json{{"name", "Trail" + unique + " "}}.dump(), 400},
        {json{{"name", "Tab\there" + unique}}.dump(), 400},
        {json{{"name", "Bell\x07" + unique}}.dump(), 400},
        {json{{"name", "Del\x7f" + unique}}.dump(), 400},
        {json{{"name", "Caf\xc3\xa9" + unique}}.dump(), 400},
        {json{{"name", 42}}.dump(), 400},
        {json{{"nom", "x"}}.dump(), 400},
        {"[\"name\"]", 400},
        {"{\"name\": \"unterminated", 400},
        {"", 400},
    };
    for (const Case& c : cases) {
        const Reply reply = request(port(), {"POST", "/v1/players", c.body, {}, {}});
        EXPECT_EQ(reply.status, c.status) << c.body;
        if (c.status == 201) {
            EXPECT_EQ(field(reply.body, "secret").size(), 64U);
        } else {
            EXPECT_FALSE(field(reply.body, "error").empty()) << c.body;
        }
    }
    // The secret is kept only as a digest.
    const Reply claimed = request(port(), {"POST", "/v1/players", json{{"name", "Digest " + unique}}.dump(), {}, {}});
    const std::string secret = field(claimed.body, "secret");
    // position() is above 0 where the secret occurs inside the text, so this also finds a secret
    // stored in the digest column as it is, or one that slipped into the name.
    EXPECT_EQ(query("SELECT count(*) FROM players WHERE position($1 IN encode(secret_digest, 'hex')) > 0 "
                    "OR position($1 IN name) > 0",
                    {secret})[0][0],
              "0");
}

TEST_F(WorldService, ShowsAHostileNameAsText) {
    const std::string name = "<script>\"&'" + std::to_string(getpid()) + "</b>";
    const Reply claimed = request(port(), {"POST", "/v1/players", json{{"name", name}}.dump(), {}, {}});
    ASSERT_EQ(claimed.status, 201);
    // None of the three characters may appear raw in the body, yet the parsed field must equal the
    // name: they have to travel as JSON escapes, which the parser undoes.
    EXPECT_EQ(claimed.body.find_first_of("<>&"), std::string::npos) << claimed.body;
    EXPECT_EQ(field(claimed.body, "player"), name);

    const Reply queued = submit(port(), field(claimed.body, "secret"), recordingWithSeed("1.01"));
    ASSERT_EQ(queued.status, 202) << queued.body;
    // The name is also shown with a run, a second path to the client that needs the same escaping.
    const Reply run = request(port(), {"GET", "/v1/runs/" + field(queued.body, "run"), {}, {}, {}});
    EXPECT_EQ(run.body.find_first_of("<>&"), std::string::npos) << run.body;
    EXPECT_EQ(field(run.body, "player"), name);
}

TEST_F(WorldService, RefusesSubmissionsWithoutTheirPlayersSecret) {
    const std::string recording = recordingWithSeed("2.02");
    // From no header at all, through a scheme without a token, a token of the right length and
    // another scheme, to SQL text as the token. The recording itself is whole, so only the missing
    // player can be the cause of a refusal.
    const std::vector<std::vector<std::pair<std::string, std::string>>> headers{
        {},
        {{"Authorization", "Bearer"}},
        {{"Authorization", "Bearer " + std::string(64, 'a')}},  // no player has it
        {{"Authorization", "Basic dXNlcjpwYXNz"}},
        {{"Authorization", "Bearer ' OR '1'='1"}},
    };
    for (const auto& header : headers) {
        const Reply reply = request(port(), {"POST", "/v1/runs", recording, header, {}});
        EXPECT_EQ(reply.status, 401) << (header.empty() ? "none" : header[0].second);
        EXPECT_FALSE(field(reply.body, "error").empty());
    }
    // A 401 alone would not show that nothing was stored; no other test in these files submits
    // seed 2.02, so the count speaks for this one.
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE seed = '2.02'")[0][0], "0");
}

TEST_F(WorldService, RefusesDamagedForeignAndOversizedRecordingsWithTheirReasons) {
    const std::string secret = claimPlayer(port(), "Damage");
    const std::string whole = recordingWithSeed("3.03");
    struct Case {
        std::string what;
        std::string recording;
        int status;
        std::string reason;  // the start of the error
    };
    const std::vector<Case> cases{
        {"an unknown key", std::string(whole).replace(whole.find("\nJ\n"), 3, "\nJJ\n"), 400, "run.rec:6:"},
        {"another program", std::string(whole).replace(whole.find("kavelmir"), 8, "kerbabel"), 400, "run.rec:2:"},
        {"a control byte", std::string(whole).insert(whole.find("Space"), "\x1b"), 400, "run.rec:5:"},
        {"not a recording", "GIF89a", 400, "run.rec:1:"},
        {"nothing", "", 400, "run.rec:1:"},
        {"a bad seed", std::string(whole).replace(whole.find("seed 3.03"), 9, "seed 99999"), 400, "run.rec:"},
        {"too long", whole + std::string(70'000, 'x'), 413, ""},
    };
    for (const Case& c : cases) {
        const Reply reply = submit(port(), secret, c.recording);
        EXPECT_EQ(reply.status, c.status) << c.what;
        // The oversized case has an empty reason, which every text starts with, so its status
        // alone decides.
        EXPECT_TRUE(field(reply.body, "error").starts_with(c.reason)) << c.what << ": " << reply.body;
    }
}

TEST_F(WorldService, TakesTheSameRecordingOnceAndNotFromAnotherPlayer) {
    const std::string secret = claimPlayer(port(), "Twice");
    const std::string recording = recordingWithSeed("4.04");
    const Reply first = submit(port(), secret, recording);
    const Reply second = submit(port(), secret, recording);
    ASSERT_EQ(first.status, 202) << first.body;
    EXPECT_EQ(second.status, 202);
    // Sending again is harmless for a client that missed the first answer: it gets 202 and the
    // same run number, not a second run. Another player sending the same bytes gets 409, and the
    // table still holds one row.
    EXPECT_EQ(field(first.body, "run"), field(second.body, "run"));
    EXPECT_EQ(field(first.body, "state"), "queued");
    EXPECT_EQ(submit(port(), claimPlayer(port(), "Thief"), recording).status, 409);
    EXPECT_EQ(query("SELECT count(*) FROM runs WHERE seed = '4.04'")[0][0], "1");
}

TEST_F(WorldService, ServesARecordingOfAnOpenDayOnlyToItsPlayer) {
    const Reply today = request(port(), {"GET", "/v1/daily/today?edition=kavelmir", {}, {}, {}});
    const std::string secret = claimPlayer(port(), "Owner");
    // The day's own seed ties the run to the open day; that is what makes the recording private
    // for now.
    const std::string recording = recordingWithSeed(field(today.body, "seed"));
    const Reply queued = submit(port(), secret, recording);
    ASSERT_EQ(queued.status, 202) << queued.body;
    const std::string target = "/v1/runs/" + field(queued.body, "run") + ".rec";
    // Without a secret the answer is 403, as it is with another player's secret, and not the 401
    // that a submission gets.
    EXPECT_EQ(request(port(), {"GET", target, {}, {}, {}}).status, 403);
    EXPECT_EQ(request(port(), {"GET", target, {}, {bearer(claimPlayer(port(), "Other"))}, {}}).status, 403);
    const Reply own = request(port(), {"GET", target, {}, {bearer(secret)}, {}});
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, recording);
    EXPECT_EQ(field(request(port(), {"GET", "/v1/runs/" + field(queued.body, "run"), {}, {}, {}}).body, "day"),
              field(today.body, "day"));
    // Once its day has closed, anyone may have it.
    query("UPDATE runs SET day = day - 2, arrived = arrived - interval '2 days' WHERE id = $1::bigint",
          {field(queued.body, "run")});
    // The row was moved back two days, not one, because yesterday is itself still open from 00:00
    // to 01:00 UTC. With two days the check holds at whatever hour it runs.
    const Reply closed = request(port(), {"GET", target, {}, {}, {}});
    EXPECT_EQ(closed.status, 200);
    EXPECT_EQ(closed.body, recording);
}

TEST_F(WorldService, SaysWhenNoWorkerTakesARecordingsRules) {
    std::string recording = recordingWithSeed("5.05");
    // Replaces everything from the start through the newline that ends the program line, hence the
    // + 1, with a header of three lines; the rest of the recording stays as it was.
    recording.replace(0, recording.find('\n', recording.find("program")) + 1,
                      "recording format 2\nprogram kavelmir 9.0\nrules 99\n");
    const Reply queued = submit(port(), claimPlayer(port(), "Future"), recording);
    // Unknown rules are no reason to refuse: the recording is accepted and stays queued, and the
    // run's reason tells the player why nothing happens.
    ASSERT_EQ(queued.status, 202) << queued.body;
    const Reply run = request(port(), {"GET", "/v1/runs/" + field(queued.body, "run"), {}, {}, {}});
    EXPECT_EQ(field(run.body, "state"), "queued");
    EXPECT_EQ(field(run.body, "rules"), "99");
    EXPECT_NE(field(run.body, "reason").find("no worker verifies rules 99"), std::string::npos) << run.body;
}

TEST_F(WorldService, GivesAnEmptyBoardInEachForm) {
    const std::string day = "2001-01-01";
    const Reply board = request(port(), {"GET", "/v1/daily/" + day + "?edition=gravolta", {}, {}, {}});
    ASSERT_EQ(board.status, 200);
    const json parsed = json::parse(board.body);
    EXPECT_EQ(parsed["day"], day);
    // Compares with a JSON boolean, so the text "false" would not pass.
    EXPECT_EQ(parsed["open"], false);
    EXPECT_TRUE(parsed["entries"].empty());
    // The same address gives text instead of JSON when the Accept header asks for it, while the
    // binary table has an address of its own, ending in .sco.
    const Reply text =
        request(port(), {"GET", "/v1/daily/" + day + "?edition=gravolta", {}, {{"Accept", "text/plain"}}, {}});
    EXPECT_EQ(text.body, "no high scores yet\n");
    EXPECT_EQ(text.headers.at("content-type"), "text/plain; charset=utf-8");
    const Reply table = request(port(), {"GET", "/v1/daily/" + day + ".sco?edition=gravolta", {}, {}, {}});
    // The count is given because a string built from a literal would stop at its first zero byte;
    // the comparison covers length and content.
    EXPECT_EQ(table.body, std::string(920, '\0'));
    // An impossible date, a date in the wrong order, run numbers that are zero or carry a trailing
    // letter, a number no run has, and an unknown path are all answered alike with 404.
    for (const char* target : {"/v1/daily/2026-02-30?edition=kavelmir", "/v1/daily/26-12-2026?edition=kavelmir",
                               "/v1/runs/0", "/v1/runs/1x", "/v1/runs/999999999", "/v1/nothing"}) {
        EXPECT_EQ(request(port(), {"GET", target, {}, {}, {}}).status, 404) << target;
    }
    // Where the path is known but the method is not served there, the answer is 405 instead of
    // 404.
    EXPECT_EQ(request(port(), {"DELETE", "/v1/runs/1", {}, {}, {}}).status, 405);
    EXPECT_EQ(request(port(), {"GET", "/v1/players", {}, {}, {}}).status, 405);
}

TEST_F(WorldService, ChangesNothingForSqlTextInAnyField) {
    const std::string before = query("SELECT count(*) FROM players")[0][0];
    // At 27 printable characters this is within the limit of 30 and a proper name, so it must be
    // stored as it stands. The name is fixed, so the test needs a database where nobody has
    // claimed it yet.
    const std::string sql = "x'); DROP TABLE players; --";
    const std::vector<Call> calls{
        {"POST", "/v1/players", json{{"name", sql}}.dump(), {}, {}},
        {"GET", "/v1/daily/today?edition=kavelmir'%20OR%20'1'='1", {}, {}, {}},
        {"GET", "/v1/daily/2026-12-26'--?edition=kavelmir", {}, {}, {}},
        {"GET", "/v1/runs/1%20OR%201=1", {}, {}, {}},
        {"GET", "/v1/runs/1;DELETE%20FROM%20runs.rec", {}, {}, {}},
        {"POST", "/v1/runs", recordingWithSeed("6.06"), {{"Authorization", "Bearer '; DELETE FROM runs; --"}}, {}},
    };
    std::vector<int> statuses;
    for (const Call& call : calls) {
        statuses.push_back(request(port(), call).status);
    }
    // The statuses follow the order of the calls: the name is taken, the edition is unknown, three
    // paths match nothing, and the token belongs to no player.
    EXPECT_EQ(statuses, (std::vector<int>{201, 400, 404, 404, 404, 401}));
    // One row more than before shows both that the table still exists and that only the accepted
    // claim changed it.
    EXPECT_EQ(std::stoi(query("SELECT count(*) FROM players")[0][0]), std::stoi(before) + 1);
    EXPECT_EQ(query("SELECT name FROM players WHERE name = $1", {sql}).size(), 1U);
}

TEST(WorldMigrations, ApplyEachMigrationOnceHoweverManyStepsRunTogether) {
    // A database of its own, migrated by four steps started at once.
    {
        pqxx::connection connection{environment("WORLD_OWNER_URL")};
        // PostgreSQL refuses to create or drop a database inside a transaction block, so the
        // statements run without one.
        pqxx::nontransaction work{connection};
        work.exec("DROP DATABASE IF EXISTS kavelmir_world_migrations");
        work.exec("CREATE DATABASE kavelmir_world_migrations");
    }
    std::string url = environment("WORLD_OWNER_URL");
    // "dbname=kavelmir_world" is 21 characters; only the database's name changes, while the other
    // connection settings stay. The owner's connection string must contain this text, or replace
    // throws.
    url.replace(url.find("dbname=kavelmir_world"), 21, "dbname=kavelmir_world_migrations");
    std::vector<std::unique_ptr<Process>> steps;
    // All four are started before any output is read, so that they compete for the same empty
    // database.
    for (int i = 0; i < 4; ++i) {
        steps.push_back(std::make_unique<Process>(
            std::vector<std::string>{environment("WORLD_PROGRAM"), "migrate", "--database=" + url}, true));
    }
    std::vector<std::string> said;
    for (const auto& step : steps) {
        // A step that prints no line in time shows up as "nothing" in the comparison instead of
        // throwing.
        said.push_back(step->firstLine(std::chrono::seconds{30}).value_or("nothing"));
    }
    // Which step wins the race is open. Sorting puts the three lines with 0 before the one with 1,
    // whatever the order was.
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, (std::vector<std::string>{
                        "kavelmir-world: 0 migrations applied", "kavelmir-world: 0 migrations applied",
                        "kavelmir-world: 0 migrations applied", "kavelmir-world: 1 migration applied"}));
    // Destroying the steps waits for each to end, so the database is looked at only after the last
    // has finished, and a bad exit is reported.
    steps.clear();
    pqxx::connection connection{url};
    pqxx::nontransaction look{connection};
    EXPECT_EQ(look.exec("SELECT count(*) FROM schema_migrations")[0][0].as<int>(), 1);
}

TEST(WorldSite, ServesTheSitesOwnFilesWithItsPolicy) {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/kavelmir-site.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // before the service starts.
    std::ofstream(std::string(folder) + "/index.html") << "<!doctype html><title>t</title>";
    std::ofstream(std::string(folder) + "/game.js") << "let x = 1;";
    std::ofstream(std::string(folder) + "/.hidden.txt") << "secret";
    std::ofstream(std::string(folder) + "/notes.md") << "no type";
    {
        const Service service({std::string("--site=") + folder});
        const Reply index = request(service.port(), {"GET", "/", {}, {}, {}});
        EXPECT_EQ(index.status, 200);
        EXPECT_EQ(index.body, "<!doctype html><title>t</title>");
        EXPECT_EQ(index.headers.at("content-type"), "text/html; charset=utf-8");
        EXPECT_NE(index.headers.at("content-security-policy").find("connect-src 'self'"), std::string::npos);
        EXPECT_EQ(index.headers.at("x-content-type-options"), "nosniff");
        EXPECT_EQ(request(service.port(), {"GET", "/game.js", {}, {}, {}}).headers.at("content-type"),
                  "text/javascript; charset=utf-8");
        // A hidden file and one with an unlisted extension exist but are not served. The others
        // try to climb out of the folder, plainly and percent-encoded, or name what is not there.
        // All get the same 404, so the answer does not tell which of them exist.
        for (const char* target : {"/.hidden.txt", "/notes.md", "/../../etc/passwd", "/%2e%2e/etc/hosts.txt",
                                   "/sub/index.html", "/missing.html"}) {
            EXPECT_EQ(request(service.port(), {"GET", target, {}, {}, {}}).status, 404) << target;
        }
        EXPECT_EQ(request(service.port(), {"POST", "/index.html", "x", {}, {}}).status, 405);
    }
    // The service has ended with the block above, so the folder is not removed while it is being
    // served.
    std::filesystem::remove_all(folder);
}

TEST(WorldLimits, LimitsClaimsAndSubmissionsPerAddress) {
    const Service service({"--claims-per-minute=2", "--runs-per-minute=2"});
    // Connects from the given loopback address, which is the peer address that the service counts
    // by; names differ in each call, so that a 409 cannot hide a 429.
    const auto claimFrom = [&](const std::string& from, const std::string& name,
                               std::vector<std::pair<std::string, std::string>> headers = {}) {
        return request(service.port(), {"POST", "/v1/players", json{{"name", name}}.dump(), std::move(headers), from});
    };
    const std::string unique = std::to_string(getpid());
    EXPECT_EQ(claimFrom("127.0.0.1", "Rate a" + unique).status, 201);
    EXPECT_EQ(claimFrom("127.0.0.1", "Rate b" + unique).status, 201);
    const Reply slowed = claimFrom("127.0.0.1", "Rate c" + unique);
    EXPECT_EQ(slowed.status, 429);
    // A refused client is told to wait at least one whole second.
    EXPECT_GE(std::stoi(slowed.headers.at("retry-after")), 1);
    EXPECT_FALSE(field(slowed.body, "error").empty());
    // Another address has its own; a forwarded address is not believed
    // from a peer that is no trusted proxy.
    EXPECT_EQ(claimFrom("127.0.0.2", "Rate d" + unique).status, 201);
    EXPECT_EQ(claimFrom("127.0.0.1", "Rate e" + unique, {{"X-Forwarded-For", "203.0.113.9"}}).status, 429);

    // This holds the whole JSON answer; the secret is taken out of it in the loop below.
    const std::string secret = claimFrom("127.0.0.3", "Rate f" + unique).body;
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) {
        statuses.push_back(
            request(service.port(), {"POST", "/v1/runs", "x", {bearer(field(secret, "secret"))}, "127.0.0.3"}).status);
    }
    // The body "x" is no recording, yet each refused try uses up the allowance: two get 400, and
    // the third is turned away with 429 before its content matters.
    EXPECT_EQ(statuses, (std::vector<int>{400, 400, 429}));
}

TEST(WorldLimits, BelievesForwardedAddressesOnlyFromItsProxy) {
    const Service service({"--claims-per-minute=1", "--trusted-proxy=127.0.0.1"});
    const std::string unique = std::to_string(getpid());
    const auto claimAs = [&](const std::string& client, const std::string& name) {
        return request(service.port(),
                       {"POST", "/v1/players", json{{"name", name}}.dump(), {{"X-Forwarded-For", client}}, {}})
            .status;
    };
    EXPECT_EQ(claimAs("198.51.100.1", "Proxy a" + unique), 201);
    EXPECT_EQ(claimAs("198.51.100.2", "Proxy b" + unique), 201);
    // The first client's single claim is now spent, and the last check builds on that: if the
    // leftmost address in its list counted, it would get 429 and not 201.
    EXPECT_EQ(claimAs("198.51.100.1", "Proxy c" + unique), 429);
    // The proxy appends the peer it saw: what the client wrote before counts for nothing.
    EXPECT_EQ(claimAs("198.51.100.1, 198.51.100.3", "Proxy d" + unique), 201);
}

// A socket connected from `from` that has sent `bytes`, or -1.
int halfSent(unsigned short port, const std::string& from, const std::string& bytes) {
    // Uses a plain socket because request() sends only complete messages. The caller owns the
    // returned descriptor and must close it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // The conditions run from left to right and stop at the first failure, so bind never sees a
    // bad descriptor. MSG_NOSIGNAL turns a send to a closed peer into an error, where SIGPIPE
    // would end the whole test program.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 ||
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Whether the service has closed `fd` within `wait`.
bool closedWithin(int fd, std::chrono::milliseconds wait) {
    pollfd wanted{fd, POLLIN, 0};
    // poll also reports a closed connection as readable, so the recv below decides: 0 is an
    // orderly close, -1 a reset, and one byte means the service sent something, which counts as
    // not closed. A wait of 0 only looks at the present state.
    if (poll(&wanted, 1, static_cast<int>(wait.count())) <= 0) {
        return false;
    }
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(WorldLimits, AnswersWhileThousandsOfClientsSendHalfARequest) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // The soft limit is raised before the service starts, because the child inherits it: both
    // sides need a descriptor for each of the 2000 connections.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const Service service({"--header-deadline=3", "--connections-per-address=20"});
    std::vector<int> slow;
    for (int address = 2; address < 102; ++address) {
        for (int i = 0; i < 20; ++i) {
            // The empty line that would end the header is missing, so the service has to go on
            // waiting for it.
            const int fd = halfSent(service.port(), "127.0.0." + std::to_string(address),
                                    "GET /v1/health HTTP/1.1\r\nHost: x\r\n");
            if (fd >= 0) {
                slow.push_back(fd);
            }
        }
    }
    EXPECT_EQ(slow.size(), 2000U);
    // One more from a full address is closed at once, unanswered.
    const int extra = halfSent(service.port(), "127.0.0.2", "GET /v1/health HTTP/1.1\r\n");
    ASSERT_GE(extra, 0);
    EXPECT_TRUE(closedWithin(extra, std::chrono::milliseconds{1000}));
    close(extra);
    // A whole request is answered meanwhile, before any deadline frees a
    // connection.
    EXPECT_EQ(request(service.port(), {"GET", "/v1/health", {}, {}, {}}).status, 200);
    EXPECT_FALSE(closedWithin(slow.back(), std::chrono::milliseconds{0}));
    // Past the header's deadline every half-sent request is dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds{3000});
    int dropped = 0;
    for (const int fd : slow) {
        // The sleep equals the deadline of 3 seconds, so the last connections may need a little
        // longer; a closed one returns at once, and only one still open uses up the wait.
        dropped += closedWithin(fd, std::chrono::milliseconds{5000}) ? 1 : 0;
        close(fd);
    }
    EXPECT_EQ(dropped, 2000);
}

TEST(WorldLimits, RefusesOversizedBodiesAndHeadersAndWhatIsNotHttp) {
    const Service service({"--body-limit=1000", "--header-limit=1024"});
    // Sends the bytes as they are and returns only the status line. Reading stops when the service
    // closes or stays silent for 3 seconds, so a connection kept open does not hang the test. A
    // failed connection gives an empty answer, since poll ignores a negative descriptor.
    const auto raw = [&](const std::string& bytes) {
        const int fd = halfSent(service.port(), "127.0.0.1", bytes);
        std::string answer;
        char chunk[4096];
        pollfd wanted{fd, POLLIN, 0};
        while (poll(&wanted, 1, 3000) > 0) {
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        close(fd);
        return answer.substr(0, answer.find("\r\n"));
    };
    // Refused at its header, before a byte of the body is sent.
    EXPECT_EQ(raw("POST /v1/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n"),
              "HTTP/1.1 413 Payload Too Large");
    EXPECT_EQ(raw("GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(2000, 'a') + "\r\n\r\n"),
              "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(raw("HELLO THERE\r\n\r\n"), "HTTP/1.1 400 Bad Request");
    // The body is not JSON either, so 413 instead of 400 shows that its size, 2000 against a limit
    // of 1000, is judged first.
    EXPECT_EQ(request(service.port(), {"POST", "/v1/players", std::string(2000, '{'), {}, {}}).status, 413);
}

TEST(WorldDatabase, AnswersUnavailableWhileTheDatabaseIsAwayAndLosesNothing) {
    // The limits are set far above what the test sends, so that no 429 can mix with the 503 it
    // looks for.
    const Service service({"--runs-per-minute=100000", "--claims-per-minute=100000"});
    const std::string secret = claimPlayer(service.port(), "Outage");
    std::vector<std::string> accepted;
    int next = 0;
    const auto submitOne = [&] {
        // Builds a new seed with two decimals for each try: 7 gives "70.07", 20 gives "70.20" and
        // 100 gives "71.00". Without fresh seeds a repeat would be answered with the earlier run.
        const std::string seed =
            "7" + std::to_string(next / 100) + "." + (next % 100 < 10 ? "0" : "") + std::to_string(next % 100);
        ++next;
        const Reply reply = submit(service.port(), secret, recordingWithSeed(seed));
        if (reply.status == 202) {
            // Only runs the service has acknowledged are kept; they are the ones it must still
            // know after the outage.
            accepted.push_back(field(reply.body, "run"));
        }
        return reply.status;
    };
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(submitOne(), 202);
    }
    // The prefix ends in an underscore that "stop " or "start " completes, so the shell loads the
    // script and then calls its function with the cluster's folder.
    const std::string cluster = ". " + std::string(KAVELMIR_SOURCE_DIR) + "/tools/world_cluster.sh && world_cluster_";
    ASSERT_EQ(std::system((cluster + "stop " + environment("WORLD_FOLDER")).c_str()), 0);
    std::vector<int> away;
    const auto stopped = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - stopped < std::chrono::seconds{10}) {
        away.push_back(submitOne());
        away.push_back(request(service.port(), {"GET", "/v1/health", {}, {}, {}}).status);
        std::this_thread::sleep_for(std::chrono::milliseconds{200});
    }
    ASSERT_EQ(std::system((cluster + "start " + environment("WORLD_FOLDER")).c_str()), 0);
    // Every answer during the outage must be 503, to submissions and health checks alike. A
    // dropped connection would count as status 0 and fail this too, so the service has to keep
    // answering.
    EXPECT_EQ(std::count(away.begin(), away.end(), 503), static_cast<long>(away.size()));
    // It comes back by itself.
    int status = 0;
    // Tries up to 50 times with 100 ms between, about 5 seconds plus the requests' own time, and
    // stops at the first 200. The service is not restarted, so it must reconnect on its own.
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = request(service.port(), {"GET", "/v1/health", {}, {}, {}}).status;
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(submitOne(), 202);
    for (const std::string& run : accepted) {
        EXPECT_EQ(request(service.port(), {"GET", "/v1/runs/" + run, {}, {}, {}}).status, 200) << run;
    }
    // 20 runs from before the outage and one from after it: none was acknowledged while the
    // database was away.
    EXPECT_EQ(accepted.size(), 21U);
}

}  // namespace
}  // namespace kavelmir::world::test
