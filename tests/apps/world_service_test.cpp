// The terminal's side of a world table against the real service (run by
// tests/world/with_world.sh, which names it in WORLD_URL): a name claimed,
// the day's game played on its seed, sent, verified by a worker and placed
// on the board; the board printed; the game downloaded back byte for byte;
// the same file sent again is the same run; a second game of the day does
// not count.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/world_address.hpp"
#include "apps/world_http.hpp"
#include "world_run.hpp"

namespace kavelmir {

namespace {

namespace fs = std::filesystem;

std::string worldUrl() {
    const char* url = std::getenv("WORLD_URL");
    return url == nullptr ? std::string() : std::string(url);
}

nlohmann::json getJson(const WorldAddress& address, const std::string& path) {
    const HttpAnswer answer = sendRequest(address, getRequest(path));
    EXPECT_EQ(answer.status, 200) << path << ": " << answer.failure << answer.body;
    return nlohmann::json::parse(answer.body, nullptr, false);
}

TEST(WorldClientWithTheService, TheDaysGameFromClaimToPlace) {
    const std::string url = worldUrl();
    ASSERT_FALSE(url.empty()) << "WORLD_URL names no world table: run this under tests/world/with_world.sh";
    const WorldAddress address = parseWorldAddress(url);
    ASSERT_EQ(address.error, "");
    const nlohmann::json today = getJson(address, "/v1/daily/today?edition=kavelmir");
    const std::string day = today.value("day", "");
    const std::vector<std::string> keys = wholeGameKeys(today.value("seed", ""));

    const WorldDirectory directory;
    ASSERT_TRUE(directory.ready());
    const std::string option = "--world=" + url;
    // A name with a control byte is not sent at all; the next one is claimed.
    const ProgramRun first = runKavelmir({option},
                                         "Bad\x1b"
                                         "Name\n<Trader & \"Co\">\n",
                                         keys);
    ASSERT_EQ(first.status, 0) << first.errors << first.output;
    EXPECT_NE(first.output.find("A name has 1 to 30 letters"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("The world game of <Trader & \"Co\"> is verified: net worth "), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("Place 1 on the world board of " + day + "."), std::string::npos) << first.output;
    const fs::path recording = WorldDirectory::data() / ("kavelmir-world-" + day + ".rec");
    ASSERT_TRUE(fs::exists(recording));
    EXPECT_EQ((fs::status(WorldDirectory::keyFile(url)).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);

    // The board lists the claimed name with the game's run, whose recording
    // comes back byte for byte to its player while the day is open.
    const nlohmann::json board = getJson(address, "/v1/daily/" + day + "?edition=kavelmir");
    ASSERT_TRUE(board.contains("entries") && board["entries"].size() == 1U) << board.dump();
    const nlohmann::json& entry = board["entries"][0];
    EXPECT_EQ(entry.value("player", ""), "<Trader & \"Co\">");
    const std::string secret = fileText(WorldDirectory::keyFile(url)).substr(0, 64);
    HttpRequest download = getRequest("/v1/runs/" + std::to_string(entry.value("run", 0)) + ".rec", "text/plain");
    download.secret = secret;
    const HttpAnswer downloaded = sendRequest(address, download);
    EXPECT_EQ(downloaded.status, 200);
    EXPECT_EQ(downloaded.body, fileText(recording));
    EXPECT_EQ(sendRequest(address, getRequest(download.path, "text/plain")).status, 403);  // anybody else

    // The printed board is the table of the best twenty above 0, as the
    // day's market may leave the trader with less.
    const ProgramRun scores = runKavelmir({option, "--scores"});
    EXPECT_EQ(scores.status, 0) << scores.errors;
    const bool listed = entry.value("net_worth", 0) > 0;
    EXPECT_EQ(scores.output.find("<Trader & \"Co\">") != std::string::npos, listed) << scores.output;
    EXPECT_EQ(scores.output.find("no scores yet") != std::string::npos, !listed) << scores.output;
    EXPECT_EQ(lineCount(scores.output), 2) << scores.output;

    // Sent again, the same file is the same run, still in its place.
    const ProgramRun again = runKavelmir({option, "--submit=" + recording.string()});
    EXPECT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.output.find("Place 1 on the world board of " + day + "."), std::string::npos) << again.output;

    // The second game of the player's day (other keys: one the first
    // screen ignores in front) is verified but does not count.
    std::vector<std::string> otherKeys = keys;
    otherKeys.insert(otherKeys.begin(), "z");
    const ProgramRun second = runKavelmir({option}, "", otherKeys);
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_NE(second.output.find("It is not on the board"), std::string::npos) << second.output;
    EXPECT_EQ(getJson(address, "/v1/daily/" + day + "?edition=kavelmir")["entries"].size(), 1U);
}

}  // namespace

}  // namespace kavelmir
