// Verifying recordings in one process: the kept ones and what their games
// came to, the check lines that guard the rules version, and every way a
// recording is refused (damaged, drifted, cut, another program's, other
// rules), each naming its line.

#include "verify/verify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_names.hpp"
#include "console/scripted/controls.hpp"
#include "engine/recording/game_check.hpp"
#include "engine/recording/rules.hpp"
#include "engine/state/game_state.hpp"
#include "support/scratch_directory.hpp"
#include "support/whole_game.hpp"
#include "themes/theme.hpp"

namespace kavelmir {

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kKept = KAVELMIR_RECORDINGS_DIR;

// The key lines of a recording, in order.
std::vector<Key> keysOf(std::string_view text) {
    std::vector<Key> keys;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (const std::optional<Key> key = keyFromName(text.substr(at, end - at))) {
            keys.push_back(*key);
        }
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return keys;
}

std::vector<Key> keysOf(const std::vector<std::string>& typed) {
    std::vector<Key> keys;
    for (const std::string& text : typed) {
        keys.push_back(scripted::keyFromText(text));
    }
    return keys;
}

// The line number of the first line at or after `from` that starts with `lead`.
int lineStarting(std::string_view text, std::string_view lead, int from) {
    int number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        const std::size_t end = text.find('\n', at);
        if (number >= from && text.substr(at).starts_with(lead)) {
            return number;
        }
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return 0;
}

std::string withLine(std::string_view text, int number, std::string_view replacement) {
    std::size_t at = 0;
    for (int line = 1; line < number; ++line) {
        at = text.find('\n', at) + 1;
    }
    const std::size_t end = text.find('\n', at);
    return std::string(text.substr(0, at)) + std::string(replacement) + std::string(text.substr(end));
}

struct Kept {
    std::string_view file;
    std::string_view program;
    std::string_view seed;
    std::int32_t netWorth;
};
// The two kept games: the same keys in the first format and in the second.
const Kept kKeptGames[] = {{"kavelmir_43200", "kavelmir", "43200.00", 717382},
                           {"gravolta_61505.37", "gravolta", "61505.37", 56980}};

TEST(Verify, TheKeptRecordingsComeToTheirKeptEnds) {
    for (const Kept& kept : kKeptGames) {
        for (const std::string_view format : {".rec", ".v2.rec"}) {
            const std::string name = std::string(kept.file) + std::string(format);
            SCOPED_TRACE(name);
            const Verification verified = verifyRecording(fileText(kKept / name), name);
            EXPECT_TRUE(verified.ok) << verified.error;
            ASSERT_EQ(verified.games.size(), 1U);
            const VerifiedGame& game = verified.games[0];
            EXPECT_EQ(game.program, kept.program);
            EXPECT_EQ(game.seed, kept.seed);
            EXPECT_EQ(game.end, "days");
            EXPECT_EQ(game.days, 31);
            EXPECT_EQ(game.netWorth, kept.netWorth);
            EXPECT_FALSE(game.dead);
            EXPECT_EQ(game.name, "Trader");
        }
    }
    const Verification once = verifyRecording(fileText(kKept / "gravolta_61505.37.v2.rec"), "g.rec");
    EXPECT_EQ(verifiedGameJson(once.games.at(0)),
              R"({"program":"gravolta","version":"1.0","rules":1,"seed":"61505.37","date":"12-05-1996",)"
              R"("game":1,"days":31,"end":"days","net_worth":56980,"dead":false,"name":"Trader"})");
}

// The guard of the rules version: the kept keys recorded again today must
// give the kept check lines. When a change to the game makes them differ,
// either the change is a mistake or it is new rules: then kRulesVersion is
// raised and the kept recordings are made again (the old ones are then
// refused, as the second part checks).
TEST(Verify, TheKeptChecksStandForTheRulesVersion) {
    for (const Kept& kept : kKeptGames) {
        SCOPED_TRACE(kept.file);
        const std::string v2 = fileText(kKept / (std::string(kept.file) + ".v2.rec"));
        ASSERT_NE(v2.find("\nrules 1\n"), std::string::npos);
        if (kRulesVersion == 1) {
            EXPECT_EQ(recordKeys(kept.program, kept.seed, "12-05-1996", keysOf(v2)), v2)
                << "the game plays the kept keys otherwise: new rules, or a slip";
        } else {
            const Verification refused = verifyRecording(v2, "k.rec");
            EXPECT_FALSE(refused.ok);
            EXPECT_EQ(refused.error, "k.rec:3: a recording played by rules 1, this game plays by rules " +
                                         std::to_string(kRulesVersion));
        }
    }
}

// The rules' other ends, each on the second day: from seed 60 that day's
// event is the dare, taken; from seed 0.87 the police give chase, and a
// player who never runs is shot dead.
TEST(Verify, TheRulesOwnEndsAreToldApart) {
    const std::vector<Key> start{keys::space, Key::character('J'), Key::character('2')};
    std::vector<Key> dare = start;
    dare.insert(dare.end(), {Key::character('Y'), keys::space, keys::space, Key::character('N')});
    std::vector<Key> standing = start;
    for (int i = 0; i < 100; ++i) {
        standing.insert(standing.end(), {Key::character('N'), keys::space});
    }
    const struct {
        std::string_view seed;
        const std::vector<Key>* keys;
        std::string_view end;
        bool dead;
    } cases[] = {{"60", &dare, "dare", false}, {"0.87", &standing, "killed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const Verification verified = verifyRecording(recordKeys("kavelmir", c.seed, "12-05-1996", *c.keys), "e.rec");
        EXPECT_TRUE(verified.ok) << verified.error;
        ASSERT_EQ(verified.games.size(), 1U);
        EXPECT_EQ(verified.games[0].end, c.end);
        EXPECT_EQ(verified.games[0].days, 2);
        EXPECT_EQ(verified.games[0].dead, c.dead);
        EXPECT_FALSE(verified.games[0].name);
    }
}

class VerifyRecorded : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.ready());
        const WholeGameRun trader = playWholeGame(kKavelmirTheme, 0x58E500);  // seed 43200
        ASSERT_EQ(trader.exitStatus, 0);
        keys_ = keysOf(trader.keys);
        text_ = recordKeys("kavelmir", "43200", "12-05-1996", keys_);
    }

    ScratchDirectory directory_;
    std::vector<Key> keys_;
    std::string text_;
};

TEST_F(VerifyRecorded, TwoGamesOfARunAreToldApart) {
    std::vector<Key> keys = keys_;
    ASSERT_EQ(keys.back(), Key::character('N'));
    keys.back() = Key::character('Y');
    keys.insert(keys.end(), {keys::space, Key::character('J'), Key::character('2')});
    const std::string text = recordKeys("kavelmir", "43200", "12-05-1996", keys);
    EXPECT_NE(text.find("\ngame 2\n"), std::string::npos);
    const Verification verified = verifyRecording(text, "two.rec");
    EXPECT_TRUE(verified.ok) << verified.error;  // a recording that ran out is whole
    ASSERT_EQ(verified.games.size(), 2U);
    EXPECT_EQ(verified.games[0].game, 1);
    EXPECT_EQ(verified.games[0].end, "days");
    EXPECT_EQ(verified.games[1].game, 2);
    EXPECT_EQ(verified.games[1].end, "ran-out");
    EXPECT_EQ(verified.games[1].days, 2);  // travelled once: the next day's turn waits for a key
    EXPECT_FALSE(verified.games[1].name);
    // The same again in the same process: nothing of one stays for the next.
    const Verification again = verifyRecording(text, "two.rec");
    ASSERT_EQ(again.games.size(), 2U);
    EXPECT_EQ(verifiedGameJson(again.games[1]), verifiedGameJson(verified.games[1]));
}

// A check line that differs stops the verification at that line, naming
// the day it stands before; a key edited in the middle is caught by the
// first check after it.
TEST_F(VerifyRecorded, ADriftIsCaughtAtTheNextCheck) {
    const int tenthCheck = [&] {
        int line = 0;
        for (int i = 0; i < 10; ++i) {
            line = lineStarting(text_, "check ", line + 1);
        }
        return line;
    }();
    ASSERT_GT(tenthCheck, 0);
    const Verification tampered = verifyRecording(withLine(text_, tenthCheck, "check 0123456789abcdef"), "t.rec");
    EXPECT_FALSE(tampered.ok);
    EXPECT_TRUE(tampered.games.empty());
    EXPECT_EQ(tampered.error,
              "t.rec:" + std::to_string(tenthCheck) + ": the game has drifted from its recording on day 10 of game 1");

    // The amount of the first purchase after the tenth day's check, another.
    int buy = tenthCheck;
    while (buy > 0 && withLine(text_, buy, "B") != text_) {  // a line that is "B" itself
        buy = lineStarting(text_, "B", buy + 1);
    }
    ASSERT_GT(buy, 0);
    const int amount = buy + 2;  // after the item's letter
    const std::string edited = withLine(text_, amount, withLine(text_, amount, "1") == text_ ? "2" : "1");
    const int nextCheck = lineStarting(text_, "check ", amount);
    int day = 0;  // the nth check stands before the nth day
    for (int line = lineStarting(text_, "check ", 1); line > 0 && line <= nextCheck;
         line = lineStarting(text_, "check ", line + 1)) {
        ++day;
    }
    const Verification drifted = verifyRecording(edited, "t.rec");
    EXPECT_FALSE(drifted.ok);
    EXPECT_EQ(drifted.error, "t.rec:" + std::to_string(nextCheck) +
                                 ": the game has drifted from its recording on day " + std::to_string(day) +
                                 " of game 1");
}

TEST_F(VerifyRecorded, RefusedRecordingsSayWhyInOneLine) {
    const std::size_t lastNewline = text_.rfind('\n', text_.size() - 2);
    const int lastLine = static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
    const struct {
        std::string text;
        std::string error;
        std::size_t games;
        std::string_view end;  // of the last game told
    } cases[] = {
        {withLine(text_, 3, "rules 2"), "r.rec:3: a recording played by rules 2, this game plays by rules 1", 0, ""},
        {withLine(text_, 2, "program other 1.0"), "r.rec:2: a recording of 'other', not of 'kavelmir'", 0, ""},
        {withLine(text_, 9, "PgDn"), "r.rec:9: unknown key name 'PgDn'", 0, ""},
        {withLine(text_, 6, "game 2"), "r.rec:6: the game has drifted from its recording on day 0 of game 1", 0, ""},
        // Cut inside its last line, "N" of "Play again?": the game is whole,
        // the recording is not.
        {text_.substr(0, text_.size() - 1),
         "r.rec:" + std::to_string(lastLine) + ": the file ends inside this line, which is not played", 1, "days"},
        // Cut inside a line of the game's: that game is the cut one.
        {text_.substr(0, lastNewline / 2), "", 1, "cut"},
    };
    for (const auto& c : cases) {
        const Verification verified = verifyRecording(c.text, "r.rec");
        EXPECT_FALSE(verified.ok);
        if (!c.error.empty()) {
            EXPECT_EQ(verified.error, c.error);
        }
        EXPECT_EQ(verified.error.find('\n'), std::string::npos);
        ASSERT_EQ(verified.games.size(), c.games) << c.error;
        if (c.games > 0) {
            EXPECT_EQ(verified.games.back().end, c.end);
        }
    }
    // Another version of the same program with the same rules plays.
    const Verification other = verifyRecording(withLine(text_, 2, "program kavelmir 7.3"), "r.rec");
    EXPECT_TRUE(other.ok) << other.error;
    ASSERT_EQ(other.games.size(), 1U);
    EXPECT_EQ(other.games[0].version, "7.3");
}

// The digest covers every field it is documented to, in its documented
// layout: a field left out or shifted changes these.
TEST(GameCheck, TheDigestIsFnv1aOverTheDocumentedBytes) {
    GameState game;
    game.day = 3;
    game.year = 1984;
    game.location = 2;
    game.cash = 5000;
    game.debt = -1;
    game.bank = 70000;
    game.health = 100;
    game.freeSpace = 80;
    game.carried = 20;
    game.heat = 7;
    game.guns.add(Gun::letterR);
    game.holdings[1].count = 20;
    game.holdings[kItems].count = -2;
    const std::uint32_t random = 0xABCDEF;

    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i, value >>= 8U) {
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFFU));
        }
    };
    put(3, 2), put(1984, 2), put(2, 2), put(5000, 4), put(0xFFFFFFFFU, 4), put(70000, 4);
    put(100, 2), put(80, 2), put(20, 2), put(7, 2), put(4, 1);
    for (int item = 1; item <= kItems; ++item) {
        put(item == 1 ? 20U : item == kItems ? 0xFFFEU : 0U, 2);
    }
    put(random, 4);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    EXPECT_EQ(gameDigest(game, random), hash);

    // Each field on its own moves the digest.
    const auto changed = [&](auto change) {
        GameState other = game;
        change(other);
        return gameDigest(other, random) != hash;
    };
    EXPECT_TRUE(changed([](GameState& g) { ++g.day; }));
    EXPECT_TRUE(changed([](GameState& g) { ++g.location; }));
    EXPECT_TRUE(changed([](GameState& g) { ++g.cash; }));
    EXPECT_TRUE(changed([](GameState& g) { ++g.debt; }));
    EXPECT_TRUE(changed([](GameState& g) { ++g.bank; }));
    EXPECT_TRUE(changed([](GameState& g) { --g.health; }));
    EXPECT_TRUE(changed([](GameState& g) { g.guns.add(Gun::letterB); }));
    EXPECT_TRUE(changed([](GameState& g) { ++g.holdings[4].count; }));
    EXPECT_NE(gameDigest(game, random + 1), hash);
}

}  // namespace

}  // namespace kavelmir
