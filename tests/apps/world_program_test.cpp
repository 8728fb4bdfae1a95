// The terminal's side of a world table, against a stand-in table on this
// machine: a name claimed once and kept where only the player reads it, the
// day's seed played and recorded, the game sent with the secret and its
// place shown; a game that could not be sent kept for --submit; no network,
// and nothing changes; and whatever the table answers reaches the terminal
// only as text.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted/controls.hpp"
#include "engine/high_scores/file/record.hpp"
#include "engine/state/high_score_entry.hpp"
#include "stand_in_server.hpp"
#include "world_run.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

// Must equal the seed in todayAnswer: the scripted keys are made for this seed and would not fit
// the game of another.
constexpr std::string_view kSeed = "43200";
// Every claimed name is given this one secret, so the check on a sent run needs only one
// comparison.
constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A world table as the client sees it: the day, names claimed without regard
// to case, runs taken with a known secret, and for each run the answer the
// test chose.
class FakeWorld {
public:
    std::mutex mutex;
    // Holds one name from the start, so that a claim can be refused. Its secret differs from
    // kSecret and would not be accepted with a run.
    std::map<std::string, std::string> secrets{{"taken", "f00d"}};  // lower-case name -> secret
    std::vector<std::string> runs;                                  // the bodies sent
    bool dropRuns = false;
    std::string runAnswer = R"({"run":1,"state":"verified","reason":null,"net_worth":123456,"dead":false,)"
                            R"("end":"days","player":"Trader","day":"2026-12-26","counted":true,"place":3})";
    std::string todayAnswer = R"({"edition":"kavelmir","day":"2026-12-26","seed":"43200","closes":"x"})";
    std::string board;  // the .sco's bytes

    // Called on the server's thread. Each request is matched by its exact method and target, so a
    // client that asks for anything else gets the 404 at the end.
    StandInReply operator()(const StandInRequest& request) {
        const std::lock_guard lock(mutex);
        if (request.method == "GET" && request.target == "/v1/daily/today?edition=kavelmir") {
            return reply(200, todayAnswer);
        }
        if (request.method == "POST" && request.target == "/v1/players") {
            // Takes the text between the first colon followed by a quote and the last quote, which
            // is enough for a body with a single string in it. In {"n":"TAKEN"} the start is 6 and
            // the last quote is at 11, which leaves the 5 letters of TAKEN.
            const std::size_t start = request.body.find(":\"") + 2;
            std::string name = request.body.substr(start, request.body.rfind('"') - start);
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (secrets.contains(name)) {
                return reply(409, R"({"error":"that name is taken"})");
            }
            secrets[name] = std::string(kSecret);
            // The answer names Trader whatever name was claimed, so a test that claims another
            // would see Trader in the output.
            return reply(201, R"({"player":"Trader","secret":")" + std::string(kSecret) + "\"}");
        }
        if (request.method == "POST" && request.target == "/v1/runs") {
            // Comes before the secret is looked at and before the body is stored, so a dropped run
            // leaves no trace in runs.
            if (dropRuns) {
                return dropped();
            }
            if (request.authorization != "Bearer " + std::string(kSecret)) {
                return reply(401, R"({"error":"no such secret"})");
            }
            runs.push_back(request.body);
            // Every run gets the number 1, so the client's later question about it goes to
            // /v1/runs/1 and is answered with runAnswer.
            return reply(202, R"({"run":1,"state":"queued"})");
        }
        if (request.method == "GET" && request.target == "/v1/runs/1") {
            return reply(200, runAnswer);
        }
        if (request.method == "GET" && request.target == "/v1/daily/2026-12-26.sco?edition=kavelmir") {
            return reply(200, board, "application/octet-stream");
        }
        return reply(404, R"({"error":"no such thing"})");
    }
};

// The trader's keys for a whole game from the day's seed.
const std::vector<std::string>& daysGameKeys() {
    // Built on the first call and then shared by the tests that play a whole game.
    static const std::vector<std::string> keys = wholeGameKeys(kSeed);
    return keys;
}

// Writes the key file a claim would have left, the secret and then the name, so a test can submit
// without claiming first. The file depends on the server's url, and so on its port: the server
// must exist before this is called.
void keepKey(const StandInServer& server) {
    fs::create_directories(WorldDirectory::data());
    std::ofstream(WorldDirectory::keyFile(server.url())) << kSecret << "\nTrader\n";
}

TEST(WorldClient, ClaimsANameOncePlaysTheDaysSeedAndShowsThePlace) {
    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    FakeWorld world;
    // The reference is needed because std::function copies its target and a FakeWorld, which holds
    // a mutex, cannot be copied; it also lets the test see the runs the server stores. The world
    // is declared first so that the server, destroyed before it, has joined its thread while the
    // world still exists.
    const StandInServer server(std::ref(world));
    const std::string option = "--world=" + server.url();

    // A name somebody has, in other letters, is refused by the table; the next is claimed.
    const ProgramRun first = runKavelmir({option}, "TAKEN\n Trader\nTrader\n", daysGameKeys());
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(first.errors, "");
    EXPECT_NE(first.output.find("That name cannot be had: the world table answered 409: that name is taken."),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("A name has 1 to 30 letters"), std::string::npos);  // the blank in front
    EXPECT_NE(first.output.find("The world game of Trader is verified: net worth $123456.\n"
                                "Place 3 on the world board of 2026-12-26. The board: kavelmir --world=" +
                                server.url() + " --scores\n"),
              std::string::npos)
        << first.output;
    struct stat key {};
    // The key file must be readable and writable by its owner and closed to everyone else, as it
    // holds the secret in plain text.
    ASSERT_EQ(::stat(WorldDirectory::keyFile(server.url()).c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777U, 0600U);
    EXPECT_EQ(fileText(WorldDirectory::keyFile(server.url())), std::string(kSecret) + "\nTrader\n");

    const fs::path recording = WorldDirectory::data() / "kavelmir-world-2026-12-26.rec";
    ASSERT_EQ(world.runs.size(), 1U);
    // What was sent must be the recording byte for byte, since the file is also what a later
    // --submit sends.
    EXPECT_EQ(world.runs[0], fileText(recording));
    EXPECT_NE(world.runs[0].find("\nseed 43200"), std::string::npos) << world.runs[0].substr(0, 200);
    const std::vector<StandInRequest> requests = server.requests();
    // The five are the day, the refused claim of TAKEN, the claim of Trader, the run and the
    // question about its state. The name with a blank in front is turned down by the client and
    // makes no request, which is why the run is at index 3.
    ASSERT_GE(requests.size(), 5U);
    EXPECT_EQ(requests[0].target, "/v1/daily/today?edition=kavelmir");  // before anything is asked
    EXPECT_EQ(requests[3].contentType, "text/plain");

    // The second game of the day: no name asked, the same secret, a new file.
    const ProgramRun second = runKavelmir({option}, "", daysGameKeys());
    ASSERT_EQ(second.status, 0) << second.errors;
    // The input is empty here, so the name and secret have to come from the key file of the first
    // game.
    EXPECT_EQ(second.output.find("Your name"), std::string::npos);
    ASSERT_EQ(world.runs.size(), 2U);
    // A second game on the same day gets the suffix -2; the check after it makes sure the first
    // recording was not overwritten.
    EXPECT_EQ(world.runs[1], fileText(WorldDirectory::data() / "kavelmir-world-2026-12-26-2.rec"));
    EXPECT_EQ(fileText(recording), world.runs[0]);
}

TEST(WorldClient, AGameThatCouldNotBeSentIsKeptAndSentLater) {
    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    FakeWorld world;
    world.dropRuns = true;
    const StandInServer server(std::ref(world));
    const std::string option = "--world=" + server.url();
    const std::string kept = (WorldDirectory::data() / "kavelmir-world-2026-12-26.rec").string();

    const ProgramRun played = runKavelmir({option}, "Trader\n", daysGameKeys());
    // The game itself was played to its end, but the program still reports failure because the
    // table never got it.
    EXPECT_EQ(played.status, 1);
    EXPECT_EQ(lineCount(played.errors), 1) << played.errors;
    EXPECT_NE(played.errors.find("kavelmir: cannot reach the world table at " + server.url()), std::string::npos);
    EXPECT_NE(played.errors.find("the game is kept in " + kept + ": send it later with kavelmir " + option +
                                 " --submit=" + kept + "\n"),
              std::string::npos)
        << played.errors;
    ASSERT_TRUE(fs::exists(kept));

    world.dropRuns = false;
    // No name is given this time: the claim went through before the run was dropped, so the secret
    // is already kept. Only the --submit path is at work, and no keys are passed.
    const ProgramRun sent = runKavelmir({option, "--submit=" + kept});
    EXPECT_EQ(sent.status, 0) << sent.errors;
    EXPECT_NE(sent.output.find("Place 3 on the world board of 2026-12-26."), std::string::npos) << sent.output;
    // One run and not two, as the dropped attempt was never stored.
    ASSERT_EQ(world.runs.size(), 1U);
    EXPECT_EQ(world.runs[0], fileText(kept));
}

TEST(WorldClient, WithoutANetworkItSaysSoAndNothingChanges) {
    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    // No server is started in this test, so a connection to this port is refused at once.
    const std::string option = "--world=http://127.0.0.1:" + std::to_string(closedPort());
    // Playing and showing the board must fail in the same way, and the checks below hold after
    // each of them.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{option}, {option, "--scores"}}) {
        const ProgramRun run = runKavelmir(arguments, "Trader\n", daysGameKeys());
        EXPECT_EQ(run.status, 1);
        // Not even the question for a name may appear, although a name is waiting in the input:
        // the day is asked of the table first.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(lineCount(run.errors), 1) << run.errors;
        EXPECT_TRUE(run.errors.starts_with("kavelmir: cannot reach the world table at http://127.0.0.1:"))
            << run.errors;
        EXPECT_TRUE(fs::is_empty(fs::current_path())) << "the data directory or a score file was made";
        // No frame was drawn, so the game did not start either.
        EXPECT_EQ(scripted::framesShown(), 0);
    }
}

struct Answered {
    std::string runAnswer;
    int status;
    std::string_view expected;  // in standard output for 0, else in the one line on standard error
};

// Whatever state a game is in, the player learns it; a name or a reason
// from the table shows as text, never as what a terminal would obey.
TEST(WorldClient, WhatTheTableSaysOfAGameSent) {
    const std::vector<Answered> cases = {
        {R"({"run":1,"state":"verified","net_worth":-5,"dead":true,"end":"killed","player":"Trader",)"
         R"("counted":false,"place":null})",
         0, "net worth -$5, dead.\nIt is not on the board: a player's first ended game of the day"},
        {R"({"run":1,"state":"verified","net_worth":7,"end":"dare","player":"T","counted":false,"place":2})", 0,
         "net worth $7.\nIt is not on the board"},
        {R"({"run":1,"state":"verified","net_worth":10,"dead":false,"end":"ran-out","player":"T","counted":false})", 0,
         "The game did not end, so it is not on the board.\n"},
        {R"({"run":1,"state":"verified","net_worth":9,"end":"days","player":"\u001b]0;owned\u0007<b>&",)"
         R"("counted":true,"place":1,"day":"2026-12-26"})",
         0, "The world game of \u2190]0;owned\u2022<b>& is verified: net worth $9.\nPlace 1 on the world board"},
        {R"({"run":1,"state":"rejected","reason":"run.rec:7: the market drifts\u001b[2J"})", 1,
         "the world table rejected the game in game.rec: run.rec:7: the market drifts\\x1b[2J\n"},
        {R"({"run":1,"state":"mangled"})", 1, "the world table gave no state for the game\n"},
        {R"(<html>)", 1, "the world table gave no state for the game\n"},
        {R"({"run":1,"state":"queued","reason":"no worker verifies rules 9 yet"})", 0,
         "The world game is queued for verification (no worker verifies rules 9 yet). Its place later: kavelmir "
         "--world="},
    };
    for (const Answered& c : cases) {
        SCOPED_TRACE(c.runAnswer);
        // A new directory, world and server for each case, so no key file or stored run carries
        // over and the count of runs below is 1 each time.
        const WorldDirectory directory;
        ASSERT_TRUE(directory.ready());
        FakeWorld world;
        world.runAnswer = c.runAnswer;
        const StandInServer server(std::ref(world));
        keepKey(server);
        std::ofstream("game.rec") << "a recording\n";
        const ProgramRun run = runKavelmir({"--world=" + server.url(), "--submit=game.rec"});
        EXPECT_EQ(run.status, c.status);
        // Success is looked for on standard output and failure on standard error, so a message on
        // the wrong stream fails the case.
        EXPECT_NE((c.status == 0 ? run.output : run.errors).find(c.expected), std::string::npos)
            << run.output << run.errors;
        EXPECT_TRUE(onlyText(run.output)) << run.output;
        EXPECT_EQ(lineCount(run.errors), c.status == 0 ? 0 : 1) << run.errors;
        // The recording arrives unchanged whatever the table says afterwards; the client does not
        // need it to be a real game to send it.
        ASSERT_EQ(world.runs.size(), 1U);
        EXPECT_EQ(world.runs[0], "a recording\n");
    }
}

TEST(WorldClient, ASecretTheTableDoesNotKnowIsSaidAndTheGameKept) {
    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    FakeWorld world;
    const StandInServer server(std::ref(world));
    fs::create_directories(WorldDirectory::data());
    // The file has the right form but not the secret the world accepts, so the run is answered
    // with 401.
    std::ofstream(WorldDirectory::keyFile(server.url())) << "beef\nTrader\n";
    std::ofstream("game.rec") << "a recording\n";
    const ProgramRun run = runKavelmir({"--world=" + server.url(), "--submit=game.rec"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("the world table does not take the secret kept for Trader; the game is kept in game.rec"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(fs::exists("game.rec"));

    // A key file that holds no key is said so; nothing is sent.
    std::ofstream(WorldDirectory::keyFile(server.url()), std::ios::trunc) << "beef\nTrader\nand more\n";
    const ProgramRun damaged = runKavelmir({"--world=" + server.url(), "--submit=game.rec"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.errors,
              "kavelmir: " + WorldDirectory::keyFile(server.url()).string() + ": holds no world table's key\n");
    // Holds for both attempts: a run refused with 401 is not stored.
    EXPECT_TRUE(world.runs.empty());
}

// Builds one row of the score table. The text fields have a fixed width and no terminating zero:
// the name is padded with blanks and cut if too long, and the date is month first, unlike the
// table's own 2026-12-26. A dead trader is stored as -1, a living one as 0.
HighScoreEntry entry(std::string_view name, std::int32_t score, bool dead) {
    HighScoreEntry made;
    made.name.fill(' ');
    name.copy(made.name.data(), made.name.size());
    made.score = score;
    std::string_view("12-26-2026").copy(made.date.data(), made.date.size());
    made.dead = dead ? -1 : 0;
    return made;
}

TEST(WorldClient, TheWorldBoardShowsEveryNameAsPcCharacters) {
    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    FakeWorld world;
    HighScoreTable table{};
    table[0] = entry("Trader", 2000000, false);
    // A name that would clear the screen and ring the bell if a terminal got it raw. The hex
    // escapes end where they should because neither [ nor < is a hex digit.
    table[1] = entry("\x1b[2J\x07<script>&\"", 1000, true);
    const ScoreFileBytes bytes = encodeHighScoreTable(table);
    // The board goes out as the encoded file, so the client has to decode the same bytes a local
    // score file would hold.
    world.board.assign(bytes.begin(), bytes.end());
    const StandInServer server(std::ref(world));
    const std::string option = "--world=" + server.url();

    const ProgramRun board = runKavelmir({option, "--scores"});
    EXPECT_EQ(board.status, 0) << board.errors;
    // Here the amounts have commas, unlike the net worth of a sent game. The dead trader's row is
    // padded before its mark, while the living one's ends right after the name.
    EXPECT_EQ(board.output, "The world board of 2026-12-26 at " + server.url() +
                                ":\n"
                                "         $2,000,000          12-26-2026          Trader\n"
                                "             $1,000          12-26-2026          \u2190[2J\u2022<script>&\"     "
                                "(R.I.P.)\n");
    EXPECT_TRUE(onlyText(board.output));

    // A file of the right size with nothing but zero bytes is an empty table and no error, unlike
    // the short one below.
    world.board = std::string(kHighScoreFileSize, '\0');
    EXPECT_EQ(runKavelmir({option, "--scores"}).output,
              "The world board of 2026-12-26 at " + server.url() + ":\nno scores yet\n");

    // A board that is no table, or a day that makes no sense, is said in one line.
    world.board = "<html>";
    const ProgramRun noTable = runKavelmir({option, "--scores"});
    EXPECT_EQ(noTable.status, 1);
    EXPECT_EQ(noTable.errors, "kavelmir: the world table's board of 2026-12-26 is no table of 920 bytes\n");
    // In turn: a control character in the day, a seed of 86400 where 43200 is accepted, JSON that
    // is no object, and JSON that breaks off.
    for (const std::string_view today : {R"({"day":"2026-12-26\u001b","seed":"43200"})",
                                         R"({"day":"2026-12-26","seed":"86400"})", R"([1,2])", "{\"day\":"}) {
        world.todayAnswer = today;
        const ProgramRun nonsense = runKavelmir({option, "--scores"});
        EXPECT_EQ(nonsense.status, 1) << today;
        // The board is still the broken one from above, yet the complaint is about the day: the
        // client checks the day and seed before it turns to the board.
        EXPECT_EQ(nonsense.errors, "kavelmir: the world table at " + server.url() + " gave no day and seed\n");
    }
}

}  // namespace

}  // namespace kavelmir
